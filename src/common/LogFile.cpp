#include "common/LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vexa {

QString readableEcho(const QString& text, qsizetype length)
{
    QString shown = text.size() > length ? text.left(length) : text;
    for (QChar& c : shown)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            c = QLatin1Char('?');
    if (text.size() > length)
        shown += QStringLiteral("... (обрезано, всего символов: %1)").arg(text.size());
    return shown;
}

QString readableText(const QString& text)
{
    return readableEcho(text, text.size());
}

void keepTail(const QString& path, qint64 limit)
{
    if (QFileInfo(path).size() <= limit)
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    f.close();
    qsizetype from = all.size() - limit / 2;
    const qsizetype eol = all.indexOf('\n', from > 0 ? from - 1 : 0);
    from = eol < 0 ? all.size() : eol + 1;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(all.constData() + from, all.size() - from);
    out.commit();
}

} // namespace vexa
