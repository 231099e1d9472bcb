#pragma once
// Copy and move of the yearly theme's data: the rows of the period "год"
// of one year, for one or several tables, from one territory to another.
// A side is read from or written to SVOD when its territory is a
// consolidated one (KODIF.A3 not blank), from or to TBL otherwise. Every
// column of the rows is carried, and the run is one unit of work.

#include "transfer/DataTransfer.h"

#include <QString>
#include <vector>

namespace vexa::transfer {

namespace text {
inline const QString YearlySameTerritory = QStringLiteral("Исходные и конечные условия должны отличаться друг от друга!");
inline const QString ChooseTable = QStringLiteral("Необходимо выбрать хотя бы одну таблицу!");
inline const QString NoSourceData = QStringLiteral("Исходные данные отсутствуют!");
inline const QString YearlyDone = QStringLiteral("Сделано!");
} // namespace text

// The period of the yearly theme's data.
inline const QString YearPeriodCode = QStringLiteral("год");

struct YearlyRequest {
    TransferMode mode = TransferMode::Copy;
    QString sourceLpu;
    QString targetLpu;
    std::vector<int> tables;
    int year = 0;
};

// Whether a territory's data live in SVOD (it has a composition).
bool isConsolidatedTerritory(db::Database& db, const QString& lpu);

class YearlyTransfer {
public:
    YearlyTransfer(db::Database& db, const workspace::AccessRights& rights, Prompter& prompter);

    // Missing rights on any of the tables throw the rights error before
    // anything is read; the other refusals are told and returned.
    TransferOutcome run(const YearlyRequest& request);

private:
    db::Database& db_;
    const workspace::AccessRights& rights_;
    Prompter& prompter_;
};

} // namespace vexa::transfer
