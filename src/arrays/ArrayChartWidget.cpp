/*
 * Draws a ChartData into a Qt Charts view and saves that picture to a file. The constructor sets
 * up a view holding an empty placeholder chart and a save button that stays disabled. show() keeps
 * a copy of the data in chart_, builds a new QChart from it, swaps it into the view and enables
 * saving when the data is not empty. save() asks the Prompter for a path and passes it to
 * saveTo(). saveTo() writes either the SVG text made from the stored chart_ or a PNG grabbed from
 * the view, so both forms show what the last show() received.
 */
#include "arrays/ArrayChartWidget.h"

#include "common/Prompter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace vexa::arrays {

ArrayChartWidget::ArrayChartWidget(Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("ChartPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QChartView(new QChart, this);
    view_->setObjectName(QStringLiteral("ChartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(300, 200);
    layout->addWidget(view_, 1);
    auto* buttons = new QHBoxLayout;
    saveButton_ = new QPushButton(QStringLiteral("Сохранить график..."), this);
    saveButton_->setObjectName(QStringLiteral("btnSaveChart"));
    saveButton_->setToolTip(QStringLiteral("Сохранить график в файл PNG или SVG"));
    saveButton_->setAutoDefault(false);
    saveButton_->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    layout->addLayout(buttons);
    connect(saveButton_, &QPushButton::clicked, this, &ArrayChartWidget::save);
}

QChart* ArrayChartWidget::qchart() const
{
    return view_->chart();
}

void ArrayChartWidget::show(const ChartData& chart)
{
    chart_ = chart;
    auto* c = new QChart;
    c->setTitle(chart.title);
    c->legend()->setAlignment(Qt::AlignBottom);
    // A legend entry cut short for its place shows its whole name on hover.
    c->legend()->setShowToolTips(true);
    auto* x = new QBarCategoryAxis;
    x->append(chart.categories);
    auto* y = new QValueAxis;
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    // Both bounds start at 0, so the value axis always includes zero: values from 5 to 12 give a
    // range of 0..12 before the headroom is added.
    double low = 0, high = 0;
    auto widen = [&](double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    const int n = int(chart.categories.size());
    if (chart.kind == ChartData::Kind::Bars) {
        auto* bars = new QBarSeries;
        for (const ChartSeries& s : chart.series) {
            auto* set = new QBarSet(s.name);
            for (int i = 0; i < n; ++i) {
                // A missing value, or a series shorter than the categories, becomes a 0 bar, so
                // each bar set has exactly n entries and its bars stay under the right categories.
                const std::optional<double> v = i < int(s.values.size()) ? s.values[size_t(i)] : std::nullopt;
                *set << v.value_or(0);
                widen(v.value_or(0));
            }
            bars->append(set);
        }
        c->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
    } else {
        for (const ChartSeries& s : chart.series) {
            auto* line = new QLineSeries;
            line->setName(s.name);
            line->setPointsVisible(true);
            // Lines leave missing values out instead, so no zero point is drawn for them; x is the
            // category index, which puts each point over its category.
            for (int i = 0; i < n && i < int(s.values.size()); ++i)
                if (const std::optional<double> v = s.values[size_t(i)]) {
                    line->append(i, *v);
                    widen(*v);
                }
            c->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
    }
    // The reference value is drawn as a flat line from the first category to the last; with one
    // category both of its points sit at x = 0.
    if (chart.reference && n > 0) {
        auto* line = new QLineSeries;
        line->setObjectName(QStringLiteral("reference"));
        line->setName(chart.referenceName);
        line->append(0, *chart.reference);
        line->append(std::max(0, n - 1), *chart.reference);
        widen(*chart.reference);
        c->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    // Adds 5% headroom above the top value, so low 0 and high 40 give 0..42 before rounding; when
    // every value equals low, for example all zeros, the range becomes low..low+1 so the axis
    // never collapses to a single value.
    y->setRange(low, high > low ? high + (high - low) * 0.05 : low + 1);
    y->applyNiceNumbers();
    // The view is given the new chart before the old one is deleted, so the view never holds a
    // deleted chart; the series and axes go with the chart that owns them.
    QChart* old = view_->chart();
    view_->setChart(c);
    delete old;
    saveButton_->setEnabled(!chart.isEmpty());
}

void ArrayChartWidget::save()
{
    // A second guard for callers that invoke save() directly, because the button is not the only
    // way in.
    if (chart_.isEmpty())
        return;
    FileDialog d;
    d.title = QStringLiteral("Сохранить график");
    d.fileName = QStringLiteral("chart.png");
    d.filter = QStringLiteral("Рисунок PNG (*.png)|*.png|Рисунок SVG (*.svg)|*.svg");
    const std::optional<QString> path = prompter_.saveFile(d);
    if (!path)
        return;
    if (!saveTo(*path))
        prompter_.message(caption::Error, ChartSaveFailedText.arg(*path), MessageIcon::Warning);
}

bool ArrayChartWidget::saveTo(const QString& path)
{
    // The suffix is compared without regard to case, so ".SVG" writes SVG; any other suffix, or
    // none at all, writes PNG.
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        // QSaveFile replaces the target only on commit(), so a write that fails partway leaves any
        // existing file as it was.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(svgText(chart_).toUtf8());
        return f.commit();
    }
    // The PNG is a grab of the widget as it is shown on screen, so its pixel size follows the
    // view's current size.
    return view_->grab().save(path, "PNG");
}

} // namespace vexa::arrays
