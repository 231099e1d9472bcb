#pragma once
// New consolidation units and territories in KODIF ("Создание нового
// свода", "Новая территория"): the free four-digit codes, the composition
// made of the chosen members, and the new record.

#include "consolidation/ConsolidationModel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa {
class Prompter;
namespace db {
class Database;
}
} // namespace vexa

namespace vexa::consolidation {

inline const QString NoFreeCodeText = QStringLiteral(
    "Отсутствуют свободные коды в справочнике территорий либо произошел сбой в программе! Для решения проблемы "
    "обратитесь к разработчику.");
inline const QString ChooseMembersText = QStringLiteral("Выберите территории, которые будут входить в свод!");
inline const QString EmptyNameQuestion = QStringLiteral("Оставить поле \"Название\" пустым?");
inline const QString UnitCreatedText = QStringLiteral("Свод создан.");
inline const QString TerritoryAddedText = QStringLiteral("Территория добавлена.");
inline const QString UnitFailedText =
    QStringLiteral("Ошибка при создании свода! Для решения проблемы обратитесь к разработчику.");
inline const QString TerritoryFailedText =
    QStringLiteral("Ошибка при добавлении территории! Для решения проблемы обратитесь к разработчику.");
inline const QString MemberCodeText =
    QStringLiteral("В состав свода входят только территории с четырехзначным кодом: ");
inline const QString TooManyMembersText = QStringLiteral("Состав свода не помещается в справочник (не более 55 территорий).");

class UnitWizard {
public:
    enum class Mode { Unit, Territory };

    explicit UnitWizard(db::Database& db);

    // Reads KODIF: the free codes "0001".."9999" not used as any C, and the
    // territories for the member list (ordered by C).
    void load();
    const QStringList& freeCodes() const { return free_; }
    const std::vector<Territory>& territories() const { return territories_; }

    // The composition of the chosen members, in the order chosen.
    static QString composition(const std::vector<Territory>& members);
    // "Состав свода: name; name." (empty without members).
    static QString compositionText(const std::vector<Territory>& members, bool fullNames = false);

    // "Создать". Asks and tells through the prompter; returns KODIF.A of the
    // new record (its code leaves the free codes) or nothing when refused or
    // cancelled.
    std::optional<QString> create(Mode mode, const QString& code, const QString& name,
                                  const std::vector<Territory>& members, Prompter& prompter);

private:
    db::Database& db_;
    QStringList free_;
    std::vector<Territory> territories_;
};

} // namespace vexa::consolidation
