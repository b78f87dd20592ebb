#ifndef BAREPLOT_H
#define BAREPLOT_H

// A bare QwtPlot of a pattern plot's size holding copies of its eight
// curves: what the benchmarks weigh the plot's own drawing against.

#include "vk7248fp_patternPlot.h"

#include <QCoreApplication>
#include <QPen>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <cstdio>

struct BarePlot {
    explicit BarePlot(vk7248fp_patternPlot *source)
    {
        plot.resize(source->plot()->size());
        plot.setCanvasBackground(QBrush(Qt::gray));
        plot.enableAxis(QwtPlot::yLeft, false);
        plot.setAxisScale(QwtPlot::yLeft, 0.0, 10.0, 10.0);
        for (int c = 0; c < 8; ++c) {
            const QwtPlotCurve *from = source->curve(c);
            QVector<QPointF> points;
            for (size_t i = 0; i < from->dataSize(); ++i)
                points << from->sample(int(i));
            count += points.size();
            auto *curve = new QwtPlotCurve(QStringLiteral("c1"));
            curve->setSamples(points);
            curve->setPen(QPen(QColor(Qt::green), 0));
            curve->attach(&plot); // the plot deletes its items
        }
        plot.show();
        // Painting needs an exposed window, as the tab's plot has.
        if (!QTest::qWaitForWindowExposed(&plot))
            std::fprintf(stderr, "window not exposed\n");
        replot();
    }
    // A replot with the paint it asks for.
    void replot()
    {
        plot.replot();
        QCoreApplication::processEvents();
    }

    QwtPlot plot;
    int count = 0; // points in all
};

#endif
