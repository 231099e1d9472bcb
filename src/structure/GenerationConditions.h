#pragma once
// The work of the generation's hand corrections: the rows of a generated
// table (stage V) and the conditions of PKZ with their ranges in USLK
// (stage IX).

#include <QString>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::structure {

struct GeneratedRow {
    QString a, b, next;
    int item = 0; // 0: none
};

struct WorkCondition {
    QString a1, a2;
};

struct ConditionRange {
    int autoinc = 0;
    QString usl1, usl2;
};

// Which conditions the list shows: all, or those whose text holds "((",
// "(" or "))".
enum class ConditionFilter { All, DoubleOpen, Open, DoubleClose };

class GenerationCorrections {
public:
    GenerationCorrections(db::Database& db, int structureYear) : db_(db), god_(structureYear) {}

    std::vector<GeneratedRow> rows(int ntbl) const;
    // One row's caption, NEXT and ITEM (by its code).
    void updateRow(int ntbl, const GeneratedRow& row);

    std::vector<WorkCondition> conditions(ConditionFilter filter) const;
    // Replaces one condition (PKZ has no key: the old values name it).
    void updateCondition(const WorkCondition& old, const WorkCondition& now);

    std::vector<ConditionRange> ranges(int ntbl) const;
    void addRange(int ntbl, const QString& usl1, const QString& usl2);

private:
    db::Database& db_;
    int god_;
};

} // namespace vexa::structure
