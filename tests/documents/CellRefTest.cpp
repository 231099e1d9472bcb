/*
 * Checks the cell-reference helpers: column letters to numbers and back, and parsing of A1 cells
 * and ranges. It also checks the rewriting of A1 and OpenDocument formulas when a column or row of
 * one named sheet is deleted. Each case table pairs a formula before and after, and streams the
 * input on failure.
 */
#include "documents/CellRef.h"

#include <gtest/gtest.h>

using namespace vexa::documents;

TEST(CellRef, LettersAndNames)
{
    EXPECT_EQ(columnLetters(1), QStringLiteral("A"));
    EXPECT_EQ(columnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(columnLetters(27), QStringLiteral("AA"));
    EXPECT_EQ(columnLetters(52), QStringLiteral("AZ"));
    // 16384 (XFD) is the last accepted column and lower case is allowed; XFE lies past it and
    // yields 0.
    EXPECT_EQ(columnNumber(QStringLiteral("xfd")), 16384);
    EXPECT_EQ(columnNumber(QStringLiteral("XFE")), 0);
    // CellRange holds top row, left column, bottom row, right column. $C$3:B10 becomes rows 3 to
    // 10 and columns B (2) to C (3), with the corners sorted and the dollar signs dropped.
    EXPECT_EQ(*parseRange(QStringLiteral("$C$3:B10")), (CellRange{3, 2, 10, 3}));
    // Row numbers start at 1, so A0 parses to nothing.
    EXPECT_FALSE(parseCell(QStringLiteral("A0")));
}

TEST(CellRef, FormulasAfterColumnDelete)
{
    // Column B (2) of sheet "Лист1" is deleted.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"=SUM(C5:D5)+A5", "=SUM(B5:C5)+A5"},
        {"=$C$5*2", "=$B$5*2"},
        {"=B5+1", "=#REF!+1"},
        {"=SUM(A1:C1)", "=SUM(A1:B1)"},     // a range across the column narrows
        {"=SUM(B1:B9)", "=SUM(#REF!)"},      // a range inside it is gone
        {"=LOG10(C2)", "=LOG10(B2)"},        // a function name is no reference
        {"=\"C5\"&C5", "=\"C5\"&B5"},        // nor is a string
        {"=Лист2!C5+C5", "=Лист2!C5+B5"},    // another sheet keeps its references
        {"='Лист1'!$C$1", "='Лист1'!$B$1"},
        {"Лист1!$A$1:$I$40", "Лист1!$A$1:$H$40"}, // a print area
        {"Лист1!$C:$D", "Лист1!$B:$C"},
    };
    // Column 2 of Лист1 is deleted. Later columns move left by one, references on B become #REF!,
    // and references without a sheet name count as Лист1.
    for (const Case& c : cases)
        EXPECT_EQ(shiftFormulaA1(QString::fromUtf8(c.before), 2, QStringLiteral("Лист1")), QString::fromUtf8(c.after))
            << c.before;
}

TEST(CellRef, OpenDocumentReferencesAfterColumnDelete)
{
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"of:=SUM([.C5:.D5])+[.A5]", "of:=SUM([.B5:.C5])+[.A5]"},
        {"of:=[.B5]*2", "of:=[#REF!]*2"},
        {"of:=[$Лист2.C5]+[.$C$5]", "of:=[$Лист2.C5]+[.$B$5]"},
        {"Лист1.A1:Лист1.I40", "Лист1.A1:Лист1.H40"},
        {"$Лист1.$A$1:.$E$20", "$Лист1.$A$1:.$D$20"},
        {"of:=\"[.C5]\"&[.C5]", "of:=\"[.C5]\"&[.B5]"},
    };
    // The same rules in OpenDocument form, where a reference sits in brackets and a leading dot
    // means the current sheet.
    for (const Case& c : cases)
        EXPECT_EQ(shiftFormulaOdf(QString::fromUtf8(c.before), 2, QStringLiteral("Лист1")), QString::fromUtf8(c.after))
            << c.before;
}

TEST(CellRef, ReferencesAfterRowDelete)
{
    struct Case {
        const char* before;
        const char* after;
    } a1[] = {
        {"=SUM(C2:C9)+C12", "=SUM(C2:C8)+C11"}, // a range across row 5 shortens, a later row moves up
        {"=$B$5*2", "=#REF!*2"},
        {"=A4+A6", "=A4+A5"},
        {"=Лист2!C9+C9", "=Лист2!C9+C8"},
        {"=SUM($C:$D)", "=SUM($C:$D)"}, // whole columns keep their rows
        {"Лист1!$A$1:$I$40", "Лист1!$A$1:$I$39"},
    }, odf[] = {
        {"of:=SUM([.C2:.C9])+[.C12]", "of:=SUM([.C2:.C8])+[.C11]"},
        {"of:=[.B5]*2", "of:=[#REF!]*2"},
        {"of:=[$Лист2.C9]+[.$C$9]", "of:=[$Лист2.C9]+[.$C$8]"},
        {"Лист1.A1:Лист1.I40", "Лист1.A1:Лист1.I39"},
    };
    // Row 5 is deleted: C2:C9 spans it and shrinks to C2:C8, C12 moves up to C11, A4 above it
    // stays, and B5 itself becomes #REF!.
    for (const Case& c : a1)
        EXPECT_EQ(shiftFormulaA1Row(QString::fromUtf8(c.before), 5, QStringLiteral("Лист1")), QString::fromUtf8(c.after))
            << c.before;
    for (const Case& c : odf)
        EXPECT_EQ(shiftFormulaOdfRow(QString::fromUtf8(c.before), 5, QStringLiteral("Лист1")), QString::fromUtf8(c.after))
            << c.before;
}
