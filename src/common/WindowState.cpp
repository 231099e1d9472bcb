/*
 * Keeps per-window state in one INI file through QSettings, under keys made of window name,
 * section and entry. The Placement section holds geometry and the maximized flag; the Values
 * section holds named control values. Reads fall back to given defaults when a key is missing or
 * unreadable. Writes stay pending until sync.
 */
#include "common/WindowState.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vexa {

namespace {

QString key(const QString& window, const QString& section, const QString& name)
{
    // For example, "MainWindow", "Placement", "Geometry" gives "MainWindow/Placement/Geometry",
    // which QSettings keeps in group [MainWindow] as Placement\Geometry.
    return window + QLatin1Char('/') + section + QLatin1Char('/') + name;
}

} // namespace

QString WindowState::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/vexa/windows.ini");
}

WindowState::WindowState() : WindowState(defaultFile()) {}

WindowState::WindowState(const QString& iniFile)
{
    // The folder is created first so that QSettings can write the file on its first sync.
    QDir().mkpath(QFileInfo(iniFile).absolutePath());
    settings_ = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

WindowState::~WindowState() = default;

QString WindowState::fileName() const
{
    return settings_->fileName();
}

std::optional<Placement> WindowState::placement(const QString& window) const
{
    const QVariant g = settings_->value(key(window, QStringLiteral("Placement"), QStringLiteral("Geometry")));
    // A missing key or a rectangle with no width or height gives no placement, and the caller
    // falls back to a default size.
    if (!g.isValid())
        return std::nullopt;
    const QRect rect = g.toRect();
    if (!rect.isValid())
        return std::nullopt;
    Placement p;
    p.geometry = rect;
    p.maximized = settings_->value(key(window, QStringLiteral("Placement"), QStringLiteral("Maximized")), false).toBool();
    return p;
}

void WindowState::setPlacement(const QString& window, const Placement& placement)
{
    settings_->setValue(key(window, QStringLiteral("Placement"), QStringLiteral("Geometry")), placement.geometry);
    settings_->setValue(key(window, QStringLiteral("Placement"), QStringLiteral("Maximized")), placement.maximized);
}

QVariant WindowState::value(const QString& window, const QString& control, const QVariant& fallback) const
{
    return settings_->value(key(window, QStringLiteral("Values"), control), fallback);
}

void WindowState::setValue(const QString& window, const QString& control, const QVariant& value)
{
    settings_->setValue(key(window, QStringLiteral("Values"), control), value);
}

bool WindowState::boolValue(const QString& window, const QString& control, bool fallback) const
{
    const QVariant v = value(window, control);
    if (!v.isValid())
        return fallback;
    // The value is compared as lower-case text, so "True", "1", "FALSE" and "0" are all read; any
    // other text, such as "yes", gives the fallback.
    const QString t = v.toString().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return fallback;
}

int WindowState::intValue(const QString& window, const QString& control, int fallback) const
{
    bool ok = false;
    // Text that does not parse as an integer, including an empty or missing value, gives the
    // fallback.
    const int v = value(window, control).toString().toInt(&ok);
    return ok ? v : fallback;
}

void WindowState::sync()
{
    settings_->sync();
}

QSize WindowState::enforceMinimum(QSize size, QSize minimum)
{
    return size.expandedTo(minimum);
}

WindowState& WindowState::shared()
{
    // A function-local static is created on the first call, and only once even with concurrent
    // first calls. It then lives until the program exits.
    static WindowState store;
    return store;
}

} // namespace vexa
