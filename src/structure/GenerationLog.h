#pragma once
// The log of the theme generation: one line per step, "date time: step...",
// to which " ok." or a remark is added when the step ends.

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace vexa::structure {

class GenerationLog {
public:
    // A new line "dd.MM.yyyy hh:mm:ss: <step>" (the step brings its "...").
    void begin(const QString& step)
    {
        lines_ << QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(": ")
                      + step;
        notify();
    }
    // Adds text to the last line.
    void append(const QString& text)
    {
        if (lines_.isEmpty())
            lines_ << QString();
        lines_.last() += text;
        notify();
    }
    void ok() { append(QStringLiteral(" ok.")); }
    // A line of its own without the time (details of a step).
    void note(const QString& text)
    {
        lines_ << text;
        notify();
    }

    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }
    void clear()
    {
        lines_.clear();
        notify();
    }

    // Called after every change (the window shows the lines).
    std::function<void()> changed;

private:
    void notify()
    {
        if (changed)
            changed();
    }
    QStringList lines_;
};

} // namespace vexa::structure
