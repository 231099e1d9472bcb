/*
 * Keeps the data behind creating a KODIF record: load reads the territories and derives the free
 * four-digit codes, and create checks the chosen code, members and name, inserts one row inside a
 * batch, then refreshes its lists. The user is told and asked through the Prompter, and create
 * returns nothing on any refusal, cancel or non-connection database error.
 */
#include "consolidation/UnitWizard.h"

#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QSet>

namespace vexa::consolidation {

namespace {

// KODIF.A of a new record: its shown code C behind "00".
QString recordCode(const QString& code)
{
    // For example "0123" becomes "000123".
    return QStringLiteral("00") + code;
}

} // namespace

UnitWizard::UnitWizard(db::Database& db)
    : db_(db)
{
}

void UnitWizard::load()
{
    territories_ = readTerritories(db_);
    QSet<QString> used;
    for (const Territory& t : territories_)
        used.insert(t.c);
    free_.clear();
    // With "0001" and "0003" in use, the list starts "0002", "0004"; "0000" is never offered, and
    // C values of other lengths block no code.
    for (int i = 1; i <= 9999; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        if (!used.contains(code))
            free_ << code;
    }
}

// Codes are joined with no separator: "0102" and "0305" give "01020305", so four members give 16
// characters.
QString UnitWizard::composition(const std::vector<Territory>& members)
{
    QString a3;
    for (const Territory& t : members)
        a3 += t.c;
    return a3;
}

QString UnitWizard::compositionText(const std::vector<Territory>& members, bool fullNames)
{
    if (members.empty())
        return QString();
    QStringList names;
    for (const Territory& t : members)
        names << t.displayName(fullNames);
    return QStringLiteral("Состав свода: ") + names.join(QStringLiteral("; ")) + QLatin1Char('.');
}

std::optional<QString> UnitWizard::create(Mode mode, const QString& code, const QString& name,
                                          const std::vector<Territory>& members, Prompter& prompter)
{
    // The code must still be free, which also rejects an empty code.
    if (free_.isEmpty() || !free_.contains(code)) {
        prompter.message(caption::Message, NoFreeCodeText, MessageIcon::Warning);
        return std::nullopt;
    }
    QString a3;
    if (mode == Mode::Unit) {
        for (const Territory& t : members) {
            // Each member must have a four-character code so it takes exactly four characters of
            // A3.
            if (t.c.size() != 4) {
                prompter.message(caption::Message, MemberCodeText + t.c, MessageIcon::Warning);
                return std::nullopt;
            }
        }
        a3 = composition(members);
        // Fewer than four characters means no member was chosen.
        if (a3.size() < 4) {
            prompter.message(caption::Message, ChooseMembersText, MessageIcon::Warning);
            return std::nullopt;
        }
        // 220 characters are 55 members of four; a 56th member gives 224 and is refused.
        if (a3.size() > 220) {
            prompter.message(caption::Message, TooManyMembersText, MessageIcon::Warning);
            return std::nullopt;
        }
    }
    // An empty name is kept only when the user answers Yes; No is the default.
    if (name.trimmed().isEmpty()
        && prompter.question(caption::Request, EmptyNameQuestion, Buttons::YesNo, Answer::No) != Answer::Yes)
        return std::nullopt;
    const QString a = recordCode(code);
    try {
        db::BatchScope scope(db_);
        // The name goes into both B and B1; A3 is null when there is no composition, and RAION
        // takes the first two digits, "0123" giving "01".
        db_.execute(QStringLiteral("insert into kodif (a, b, b1, c, a3, raion) values (?, ?, ?, ?, ?, ?)"),
                    {a, name, name, code, a3.isEmpty() ? db::Value() : db::Value(a3), code.left(2)});
        scope.commit();
    } catch (const db::DbError& e) {
        // A lost connection propagates; other errors leave the batch uncommitted and the lists
        // unchanged.
        if (e.kind() == db::ErrorKind::LostConnection)
            throw;
        prompter.message(caption::Error, mode == Mode::Unit ? UnitFailedText : TerritoryFailedText,
                         MessageIcon::Error);
        return std::nullopt;
    }
    // The lists change only after the commit; territories are re-read so the new record shows in
    // the member list.
    free_.removeAll(code);
    territories_ = readTerritories(db_);
    prompter.message(caption::Message, mode == Mode::Unit ? UnitCreatedText : TerritoryAddedText);
    return a;
}

} // namespace vexa::consolidation
