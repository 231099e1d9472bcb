#pragma once
// What a chart of an array shows, without any widget: the categories along
// the horizontal axis and the series over them. The array windows draw it
// with Qt Charts; vexa-batch writes it as an SVG picture (svgText()).
//
// The values are those of the grid, cell for cell: a chart never reads the
// database itself.

#include "arrays/ArrayGrid.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::arrays {

struct ChartSeries {
    QString name;
    std::vector<std::optional<double>> values; // one per category; none for an empty cell
};

struct ChartData {
    enum class Kind { Lines, Bars };
    Kind kind = Kind::Lines;
    QString title;
    QStringList categories;
    std::vector<ChartSeries> series;
    // A horizontal reference line (the analytic table's indicator).
    std::optional<double> reference;
    QString referenceName;

    bool isEmpty() const { return categories.isEmpty() || series.empty(); }
};

// The territorial time array: one line per grid row (member) over the
// period columns (the first column names the member; "Итого" is left out).
ChartData territoryTimeChart(const ArrayGrid& grid);

// The row time array: one line per numeric column over the grid rows (periods).
ChartData rowTimeChart(const ArrayGrid& grid);

// The analytic table: one bar per member row in the chosen column (grid
// column `valueColumn`) and the reference value as a line.
ChartData analyticChart(const ArrayGrid& grid, int valueColumn, std::optional<double> reference,
                        const QString& referenceName);

// A self-contained SVG picture: axes, category labels, value labels on the
// vertical axis, the series and a legend.
QString svgText(const ChartData& chart, int width = 800, int height = 500);

// A grid cell as a chart value: none for an empty cell or text that is not a number.
std::optional<double> cellValue(const QString& cell);

} // namespace vexa::arrays
