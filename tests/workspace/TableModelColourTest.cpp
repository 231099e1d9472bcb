// In a program with the GUI types, the model's background role is a colour
// that a view's delegate turns into its brush.

#include "WorkspaceFixture.h"

#include <QBrush>
#include <QColor>

using namespace vexa;
using namespace vexa::workspace;
using vexa::test::WorkspaceFixture;

namespace {

class TableModelColourTest : public WorkspaceFixture {};

TEST_F(TableModelColourTest, BackgroundIsABrushColour)
{
    ViewSettings v;
    v.colorCells = true;
    model().setViewSettings(v);
    model().setFaceColor(0xFFE0E0E0u);
    load(400, QStringLiteral("Весь год"), 2025);
    const int yellowRow = rowOf(QStringLiteral("003"));
    struct Case {
        int row;
        const char* eng;
        QColor colour; // invalid: no background
    };
    const Case cases[] = {
        {yellowRow, "N6", QColor(0xC0, 0xDC, 0xC0)}, // CellsColor
        {yellowRow, "lpu_", QColor(0xE0, 0xE0, 0xE0)}, // a read-only column: the window face
        {yellowRow, "N5", QColor()},
    };
    for (const Case& c : cases) {
        const QVariant bg = model().data(cell(c.row, c.eng), Qt::BackgroundRole);
        if (!c.colour.isValid()) {
            EXPECT_FALSE(bg.isValid()) << c.eng;
            continue;
        }
        ASSERT_TRUE(bg.isValid()) << c.eng;
        EXPECT_EQ(qvariant_cast<QBrush>(bg).color(), c.colour) << c.eng;
    }
}

} // namespace
