#pragma once
// The chart beside an array's grid: draws a ChartData with Qt Charts (lines
// over the categories, or bars with a reference line) and saves the picture
// as PNG (the widget's own drawing) or SVG (ChartData's picture).

#include "arrays/ChartData.h"

#include <QWidget>

class QPushButton;

namespace vexa {
class Prompter;
}

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace vexa::arrays {

inline const QString ChartSaveFailedText = QStringLiteral("Не удалось записать график в файл %1");

class ArrayChartWidget final : public QWidget {
    Q_OBJECT
public:
    ArrayChartWidget(Prompter& prompter, QWidget* parent = nullptr);

    void show(const ChartData& chart);
    const ChartData& chart() const { return chart_; }
    QChart* qchart() const;

    // "Сохранить график": asks for the file; its suffix (.svg or .png) picks the form.
    void save();
    // Writes the picture to `path`; false when it could not be written.
    bool saveTo(const QString& path);

private:
    Prompter& prompter_;
    ChartData chart_;
    QChartView* view_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace vexa::arrays
