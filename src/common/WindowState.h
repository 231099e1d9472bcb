#pragma once
// Per-user state of windows between runs: placement (position, size,
// maximized) and named control values ("CheckBox1.Checked"). Kept in an INI
// file under the user's configuration folder:
//   $XDG_CONFIG_HOME/vexa/windows.ini  (~/.config/vexa/windows.ini)
// with one group per window:
//   [MainWindow]
//   Placement\Geometry=@Rect(10 20 800 600)
//   Placement\Maximized=false
//   Values\Panel1.Height=120

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace vexa {

struct Placement {
    QRect geometry; // the normal (not maximized) geometry
    bool maximized = false;
};

class WindowState {
public:
    // The store of the user running the program.
    WindowState();
    // A store in the given file (tests).
    explicit WindowState(const QString& iniFile);
    ~WindowState();
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    static QString defaultFile();
    QString fileName() const;

    std::optional<Placement> placement(const QString& window) const;
    void setPlacement(const QString& window, const Placement& placement);

    QVariant value(const QString& window, const QString& control, const QVariant& fallback = {}) const;
    void setValue(const QString& window, const QString& control, const QVariant& value);
    bool boolValue(const QString& window, const QString& control, bool fallback) const;
    int intValue(const QString& window, const QString& control, int fallback) const;

    // Writes pending changes to the file.
    void sync();

    // A size no smaller than the minimum in either direction.
    static QSize enforceMinimum(QSize size, QSize minimum);

    // The store shared by the windows of this run (created on first use).
    static WindowState& shared();

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace vexa
