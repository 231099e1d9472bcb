#pragma once
// Starting the user's other programs: a file with its default application,
// a log or comment file with the text editor, an HTML file or a URL with the
// web browser. Always an argument vector, never a shell. A launch reports
// when no application is registered for the file's type.

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa {

enum class LaunchStatus {
    Started,
    NoApplication, // nothing is registered to open this type
    Failed,        // the program could not be started
};

struct LaunchResult {
    LaunchStatus status = LaunchStatus::Started;
    QString target; // the file or URL
    bool ok() const { return status == LaunchStatus::Started; }
    // A Russian text for the user when not ok(); for a file nothing opens it
    // names the kind of document and where the file lies.
    QString message() const;
};

// "электронных таблиц (.xlsx)", "текстовых документов (.odt)"...: the kind
// of document a file is, by its extension, as a message names it.
QString documentKindText(const QString& file);

class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult openDocument(const QString& file) = 0;
    virtual LaunchResult openInEditor(const QString& file) = 0;
    // An http(s) URL or a local HTML file.
    virtual LaunchResult openInBrowser(const QString& urlOrFile) = 0;
};

// The freedesktop way: xdg-mime tells the default application of a type,
// xdg-open opens; the text editor is the default application of text/plain,
// started from its desktop entry.
class XdgLauncher final : public Launcher {
public:
    struct Tools {
        QString xdgOpen = QStringLiteral("xdg-open");
        QString xdgMime = QStringLiteral("xdg-mime");
    };
    XdgLauncher() : XdgLauncher(Tools{}) {}
    explicit XdgLauncher(Tools tools) : tools_(std::move(tools)) {}

    LaunchResult openDocument(const QString& file) override;
    LaunchResult openInEditor(const QString& file) override;
    LaunchResult openInBrowser(const QString& urlOrFile) override;

    // Desktop entry id of the default application of a MIME type, or empty.
    QString defaultApplication(const QString& mimeType) const;

private:
    LaunchResult open(const QString& target, const QStringList& types);
    Tools tools_;
};

// For tests: records every request and answers with a set status.
class RecordingLauncher final : public Launcher {
public:
    enum class Kind { Document, Editor, Browser };
    struct Call {
        Kind kind;
        QString target;
    };

    LaunchResult openDocument(const QString& file) override { return record(Kind::Document, file); }
    LaunchResult openInEditor(const QString& file) override { return record(Kind::Editor, file); }
    LaunchResult openInBrowser(const QString& urlOrFile) override { return record(Kind::Browser, urlOrFile); }

    void setStatus(LaunchStatus status) { status_ = status; }
    const std::vector<Call>& calls() const { return calls_; }

private:
    LaunchResult record(Kind kind, const QString& target)
    {
        calls_.push_back({kind, target});
        return {status_, target};
    }
    LaunchStatus status_ = LaunchStatus::Started;
    std::vector<Call> calls_;
};

// The argument vector of a desktop entry's Exec value for one file: quoting
// and escapes undone, %f %F %u %U replaced by the file (appended when the
// value has none of them), %% made '%', other field codes dropped.
QStringList desktopExecArguments(const QString& exec, const QString& file);

// The Exec value of the [Desktop Entry] group of a desktop file, with the
// string escapes (\s \n \t \r \\) undone; empty when absent.
QString readDesktopExec(const QString& desktopFile);

} // namespace vexa
