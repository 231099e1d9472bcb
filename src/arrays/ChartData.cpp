/*
 * Turns an analytic-array result grid into chart data and draws that data as a standalone SVG
 * document. territoryTimeChart, rowTimeChart and analyticChart each read cells through cellValue,
 * so empty or unparsable cells become gaps rather than zeros. svgText then lays out the picture in
 * a fixed order: a value range covering every series and the reference, rounded out to a "nice"
 * step; the grid lines; the category labels; bars side by side or broken lines; the dashed
 * reference line; and a legend under the plot.
 */
#include "arrays/ChartData.h"

#include "db/Decimal.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace vexa::arrays {

namespace {

// Replaces each '|' with a space and collapses runs of whitespace, so "a|b  c" becomes "a b c".
QString plainTitle(const QString& title)
{
    return QString(title).replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString number(double v)
{
    // Every SVG coordinate goes through this, fixed to one decimal place.
    return QString::number(v, 'f', 1);
}

// A "nice" step of about a fifth of the range.
double axisStep(double range)
{
    // A zero or negative range, as when every value is equal or there are none, falls back to a
    // step of 1.
    if (range <= 0)
        return 1;
    // Example: a range of 37 gives raw 7.4 and magnitude 1, and the first multiple with 7.4 <= m*1
    // is 10. A range of 12 gives raw 2.4 and a step of 2.5.
    const double raw = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    return 10 * magnitude;
}

QString label(double v)
{
    // Axis labels go through db::Decimal at two places instead of the double's default formatting.
    const db::Decimal d = db::Decimal::fromDouble(v, 2);
    return QString::fromStdString(d.toPlainString());
}

// Indexed by series number modulo 10, so an eleventh series reuses the first colour.
const char* const palette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

} // namespace

std::optional<double> cellValue(const QString& cell)
{
    // Surrounding blanks are ignored, and both a blank cell and text Decimal cannot parse give no
    // value, which the chart shows as a gap.
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const std::optional<db::Decimal> d = db::Decimal::parse(t.toStdString());
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

ChartData territoryTimeChart(const ArrayGrid& grid)
{
    ChartData c;
    c.kind = ChartData::Kind::Lines;
    c.title = grid.heading.tableName;
    // Column 0 holds the row name and the last column is left out. With 5 columns, categories come
    // from columns 1 to 3. With fewer than 3 columns no category is made.
    const int last = int(grid.columns.size()) - 1; // "Итого"
    for (int i = 1; i < last; ++i)
        c.categories << plainTitle(grid.columns[std::size_t(i)].title);
    for (const QStringList& row : grid.rows) {
        // QStringList::value returns an empty string past a short row's end, so missing cells turn
        // into gaps.
        ChartSeries s{row.value(0), {}};
        for (int i = 1; i < last; ++i)
            s.values.push_back(cellValue(row.value(i)));
        c.series.push_back(std::move(s));
    }
    return c;
}

ChartData rowTimeChart(const ArrayGrid& grid)
{
    ChartData c;
    c.kind = ChartData::Kind::Lines;
    c.title = grid.heading.tableName;
    for (const QStringList& row : grid.rows)
        c.categories << row.value(0);
    for (int i = 0; i < int(grid.columns.size()); ++i) {
        // Only columns whose decimals is not negative become series: one series per column, with
        // values taken down the rows.
        if (grid.columns[std::size_t(i)].decimals < 0)
            continue;
        ChartSeries s{plainTitle(grid.columns[std::size_t(i)].title), {}};
        for (const QStringList& row : grid.rows)
            s.values.push_back(cellValue(row.value(i)));
        c.series.push_back(std::move(s));
    }
    return c;
}

ChartData analyticChart(const ArrayGrid& grid, int valueColumn, std::optional<double> reference,
                        const QString& referenceName)
{
    ChartData c;
    c.kind = ChartData::Kind::Bars;
    c.title = grid.heading.tableName;
    ChartSeries s;
    // An out-of-range valueColumn leaves the series unnamed, and every row.value() of it is empty,
    // so the bars are all gaps.
    if (valueColumn >= 0 && valueColumn < int(grid.columns.size()))
        s.name = plainTitle(grid.columns[std::size_t(valueColumn)].title);
    for (const QStringList& row : grid.rows) {
        c.categories << row.value(0);
        s.values.push_back(cellValue(row.value(valueColumn)));
    }
    c.series.push_back(std::move(s));
    c.reference = reference;
    c.referenceName = referenceName;
    return c;
}

QString svgText(const ChartData& chart, int width, int height)
{
    // The bottom margin grows by 18 per legend entry. Example: 600x400 with two series and a
    // reference gives a legend of 54, a bottom of 144 and a plotH of 216. Both plot sizes are at
    // least 50.
    const double left = 80, right = 20, top = 40;
    const double legendHeight = 18.0 * double(chart.series.size() + (chart.reference ? 1 : 0));
    const double bottom = 90 + legendHeight;
    const double plotW = std::max(50.0, width - left - right);
    const double plotH = std::max(50.0, height - top - bottom);

    // The range starts at 0, so zero is always inside it and bars can grow from the zero line.
    double lo = 0, hi = 0;
    for (const ChartSeries& s : chart.series)
        for (const auto& v : s.values)
            if (v) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
    if (chart.reference) {
        lo = std::min(lo, *chart.reference);
        hi = std::max(hi, *chart.reference);
    }
    const double step = axisStep(hi - lo);
    // Example: values from -3 to 37 give a range of 40, a step of 10, and an axis from -10 to 40.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // Reached when there is no value or only zeros. The range is then 0..0, the step is 1, and the
    // axis becomes 0..1, which keeps y() from dividing by zero.
    if (hi <= lo)
        hi = lo + step;
    const auto y = [&](double v) { return top + plotH - (v - lo) / (hi - lo) * plotH; };
    // At least one slot even with no categories, so slot stays finite. x(i) is the centre of slot
    // i.
    const int n = std::max(1, int(chart.categories.size()));
    const double slot = plotW / n;
    const auto x = [&](int i) { return left + slot * (i + 0.5); };

    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n")
               .arg(width)
               .arg(height);
    svg += QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"white\"/>\n").arg(width).arg(height);
    svg += QStringLiteral("<text x=\"%1\" y=\"22\" text-anchor=\"middle\" font-size=\"14\">%2</text>\n")
               .arg(number(width / 2.0), escaped(chart.title));

    // Value axis with its grid lines and labels.
    for (double v = lo; v <= hi + step / 2; v += step) {
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#dddddd\"/>\n")
                   .arg(number(left), number(y(v)), number(left + plotW));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                   .arg(number(left - 6), number(y(v) + 4), escaped(label(v)));
    }
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"black\"/>\n")
               .arg(number(left), number(top), number(top + plotH));
    // Since lo never exceeds zero, this baseline is the zero line.
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"black\"/>\n")
               .arg(number(left), number(y(std::max(lo, 0.0))), number(left + plotW));

    // Category labels, turned when there are many.
    for (int i = 0; i < chart.categories.size(); ++i) {
        const double lx = x(i), ly = top + plotH + 16;
        svg += QStringLiteral("<text x=\"0\" y=\"0\" text-anchor=\"end\" transform=\"translate(%1 %2) rotate(-30)\">"
                              "%3</text>\n")
                   .arg(number(lx), number(ly), escaped(chart.categories[i].left(30)));
    }

    // The series.
    const int count = int(chart.series.size());
    for (int k = 0; k < count; ++k) {
        const ChartSeries& s = chart.series[std::size_t(k)];
        const QString colour = QString::fromLatin1(palette[k % 10]);
        if (chart.kind == ChartData::Kind::Bars) {
            // The series share 70% of the slot, with a 15% margin before them. Example: a slot of
            // 100 with 2 series gives bars 35 wide, and the second starts 50 into the slot.
            const double barW = slot * 0.7 / count;
            for (int i = 0; i < int(s.values.size()); ++i) {
                if (!s.values[std::size_t(i)])
                    continue;
                const double v = *s.values[std::size_t(i)];
                // The rect spans from the zero line to the value, and min and abs let a negative
                // value hang below it.
                const double y0 = y(std::max(lo, 0.0)), y1 = y(v);
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                           .arg(number(left + slot * i + slot * 0.15 + barW * k), number(std::min(y0, y1)),
                                number(barW), number(std::abs(y0 - y1)), colour);
            }
        } else {
            // A line through the values; an empty cell breaks it.
            QString path;
            bool pen = false;
            for (int i = 0; i < int(s.values.size()); ++i) {
                if (!s.values[std::size_t(i)]) {
                    pen = false;
                    continue;
                }
                // "M" starts a new subpath after a gap and "L" continues the current one.
                path += QStringLiteral("%1%2 %3 ")
                            .arg(pen ? QStringLiteral("L") : QStringLiteral("M"), number(x(i)),
                                 number(y(*s.values[std::size_t(i)])));
                pen = true;
                // Each value also gets a dot, so a single value between two gaps still shows.
                svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"%3\"/>\n")
                           .arg(number(x(i)), number(y(*s.values[std::size_t(i)])), colour);
            }
            if (!path.isEmpty())
                svg += QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"2\"/>\n")
                           .arg(path.trimmed(), colour);
        }
    }
    if (chart.reference)
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#d62728\" stroke-width=\"2\" "
                              "stroke-dasharray=\"6 4\"/>\n")
                   .arg(number(left), number(y(*chart.reference)), number(left + plotW));

    // Legend.
    double ly = height - legendHeight - 4;
    for (int k = 0; k < count; ++k, ly += 18) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"12\" height=\"12\" fill=\"%3\"/>\n")
                   .arg(number(left), number(ly), QString::fromLatin1(palette[k % 10]));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>\n")
                   .arg(number(left + 18), number(ly + 10), escaped(chart.series[std::size_t(k)].name));
    }
    if (chart.reference) {
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#d62728\" stroke-width=\"2\" "
                              "stroke-dasharray=\"6 4\"/>\n")
                   .arg(number(left), number(ly + 6), number(left + 12));
        // The reference entry shows its name together with its value, formatted like the axis
        // labels.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3 (%4)</text>\n")
                   .arg(number(left + 18), number(ly + 10), escaped(chart.referenceName),
                        escaped(label(*chart.reference)));
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

} // namespace vexa::arrays
