#pragma once
// Progress of a long run: a gauge (position of maximum), a wait text, and
// the user's request to stop (the window's close button reads "Прервать"
// while the run goes on). A run polls isStopRequested() between items and
// stops at the next item boundary; an item is never left half done.

#include <QString>
#include <QStringList>

namespace vexa {

class Progress {
public:
    virtual ~Progress() = default;

    virtual void setMaximum(int maximum) { maximum_ = maximum; }
    virtual void setPosition(int position) { position_ = position; }
    virtual void setText(const QString& text) { text_ = text; }
    // Lets the window breathe (repaint, the stop button) and tells whether
    // the user asked to stop.
    virtual bool isStopRequested() { return stop_; }
    virtual void requestStop() { stop_ = true; }

    // One item done.
    void step() { setPosition(position_ + 1); }

    int maximum() const { return maximum_; }
    int position() const { return position_; }
    const QString& text() const { return text_; }

protected:
    bool stop_ = false;

private:
    int maximum_ = 0;
    int position_ = 0;
    QString text_;
};

// Shows nothing and is never stopped from outside.
class NullProgress final : public Progress {};

// For tests: records the wait texts and asks to stop when it is polled
// after `items` items, that is at the (items + 1)-th poll.
class ScriptedProgress final : public Progress {
public:
    ScriptedProgress() = default;
    explicit ScriptedProgress(int stopAfterItems) : stopAfter_(stopAfterItems) {}

    void setText(const QString& text) override
    {
        Progress::setText(text);
        texts_ << text;
    }
    bool isStopRequested() override
    {
        if (stopAfter_ >= 0 && polls_ >= stopAfter_)
            stop_ = true;
        ++polls_;
        return stop_;
    }

    int polls() const { return polls_; }
    const QStringList& texts() const { return texts_; }

private:
    int stopAfter_ = -1;
    int polls_ = 0;
    QStringList texts_;
};

} // namespace vexa
