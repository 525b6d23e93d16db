// The response graph's layers, drawn offscreen: layout of the plot area and labels, steps, flat steps,
// clipping at the frame, and what a range change wipes.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "GuiEnvironment.h"
#include "icmp/graph/ResponseGraph.h"

namespace {

const QRgb kBackground = QColor(0, 64, 0).rgb();
const QRgb kGrid = QColor(192, 255, 192).rgb();
const QRgb kPlot = QColor(Qt::white).rgb();

class ResponseGraph : public testing::Test {
protected:
    void SetUp() override {
        // Contents 452 x 150 inside the 2-pixel frame: with the range 0 to 1000 the plot area is 400 wide.
        graph.resize(456, 154);
        graph.show();  // so that a resize reaches it at once
        graph.SetBackgroundColor(QColor(0, 64, 0));
        graph.SetGridColor(QColor(192, 255, 192));
        graph.SetPlotColor(Qt::white);
        graph.SetRange(0, 1000, 0);
    }

    // Rows of the plot layer in `column` that hold the line, within [top, bottom].
    std::vector<int> LineRows(int column, int top, int bottom) const {
        std::vector<int> rows;
        for (int y = top; y <= bottom; ++y) {
            if (graph.PlotLayer().pixel(column, y) == kPlot) {
                rows.push_back(y);
            }
        }
        return rows;
    }
    int CountPlotPixels() const {
        int count = 0;
        const QImage& plot = graph.PlotLayer();
        for (int y = 0; y < plot.height(); ++y) {
            for (int x = 0; x < plot.width(); ++x) {
                count += plot.pixel(x, y) == kPlot;
            }
        }
        return count;
    }

    CResponseGraph graph;
};

TEST_F(ResponseGraph, PlotAreaAndLabels) {
    const QRect area = graph.PlotArea();
    EXPECT_EQ(area.left(), 42) << "four digits and no decimals: (3 + 0 + 4) * 6";
    EXPECT_EQ(area.top(), 10);
    EXPECT_EQ(area.right(), 442);
    EXPECT_EQ(area.bottom(), 125);
    EXPECT_EQ(graph.UpperLabel(), "1000");
    EXPECT_EQ(graph.LowerLabel(), "0");
    EXPECT_EQ(graph.StepsLabel(), "100") << "400 pixels at 4 a step";
    // Frame and guide dots on the grid layer.
    const QImage& grid = graph.GridLayer();
    EXPECT_EQ(grid.pixel(area.left(), 60), kGrid);
    EXPECT_EQ(grid.pixel(area.right(), 60), kGrid);
    EXPECT_EQ(grid.pixel(200, area.top()), kGrid);
    EXPECT_EQ(grid.pixel(200, area.bottom()), kGrid);
    const int middle = area.top() + (area.bottom() - area.top()) / 2;
    EXPECT_EQ(grid.pixel(area.left() + 8, middle), kGrid);
    EXPECT_EQ(grid.pixel(area.left() + 9, middle), kBackground) << "a dot every 4 pixels";
    // Label text lies left of the frame at the top and below it.
    const auto inked = [&](const QRect& box) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (grid.pixel(x, y) != kBackground) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(QRect(QPoint(5, area.top()), QPoint(area.left() - 5, area.top() + 12))));
    EXPECT_TRUE(
        inked(QRect(QPoint(area.left(), area.bottom() + 4), QPoint(area.right(), grid.height() - 1))));
}

TEST_F(ResponseGraph, LeftMarginFollowsTheWidestBound) {
    const struct {
        double lower, upper;
        int decimals, left;
        const char* upperLabel;
    } cases[] = {
        {-10, 10, 3, 48, "10.000"},
        {0, 32000, 0, 48, "32000"},
        {0, 0.5, 2, 36, "0.50"},
        {-100, 1, 1, 42, "1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upperLabel);
        graph.SetRange(c.lower, c.upper, c.decimals);
        EXPECT_EQ(graph.PlotArea().left(), c.left);
        EXPECT_EQ(graph.UpperLabel(), c.upperLabel);
    }
}

TEST_F(ResponseGraph, EachPointIsASegmentAtTheRightEdge) {
    const QRect area = graph.PlotArea();
    EXPECT_EQ(graph.AddPoint(500), 0.0);
    EXPECT_EQ(graph.AddPoint(500), 500.0) << "returns the value that was current";
    const int y = graph.ValueY(500);
    EXPECT_EQ(y, area.bottom() - (area.bottom() - area.top()) / 2) << "half way up a 115-pixel area";
    // The newest segment is flat at 500 up to right - 2; the first one, up from 0, moved left by a step.
    for (int x = area.right() - 5; x <= area.right() - 2; ++x) {
        EXPECT_EQ(LineRows(x, area.top() + 1, area.bottom()), std::vector<int>{y}) << "column " << x;
    }
    const std::vector<int> first = LineRows(area.right() - 10, area.top() + 1, area.bottom());
    EXPECT_NE(std::find(first.begin(), first.end(), area.bottom()), first.end());
    EXPECT_TRUE(LineRows(area.right() - 1, 0, graph.PlotLayer().height() - 1).empty());
    // The line shows through the grid.
    EXPECT_EQ(graph.Composite().pixel(area.right() - 4, y), kPlot);
    EXPECT_EQ(graph.Composite().pixel(area.left(), y), kGrid);
}

TEST_F(ResponseGraph, StepRepeatsTheLastValueFlat) {
    const QRect area = graph.PlotArea();
    graph.AddPoint(800);
    graph.Step();
    graph.Step();
    const int y = graph.ValueY(800);
    for (int x = area.right() - 9; x <= area.right() - 2; ++x) {
        EXPECT_EQ(LineRows(x, area.top() + 1, area.bottom()), std::vector<int>{y}) << "column " << x;
    }
}

TEST_F(ResponseGraph, ValuesOutsideTheRangeAreCutAtTheFrame) {
    const QRect area = graph.PlotArea();
    const int height = graph.PlotLayer().height();
    graph.AddPoint(500);
    graph.AddPoint(5000);  // up through the top
    for (int x = area.right() - 6; x <= area.right() - 2; ++x) {
        EXPECT_TRUE(LineRows(x, 0, area.top()).empty()) << "nothing above the frame, column " << x;
    }
    EXPECT_FALSE(LineRows(area.right() - 6, area.top() + 1, area.top() + 1).empty()) << "drawn up to it";
    graph.AddPoint(-3000);  // from far above to far below
    std::size_t inside = 0;
    for (int x = area.right() - 6; x <= area.right() - 2; ++x) {
        EXPECT_TRUE(LineRows(x, 0, area.top()).empty()) << "column " << x;
        EXPECT_TRUE(LineRows(x, area.bottom() + 1, height - 1).empty()) << "column " << x;
        inside += LineRows(x, area.top() + 1, area.bottom()).size();
    }
    EXPECT_GE(inside, static_cast<std::size_t>(area.height() - 1)) << "crossing the whole area";
}

TEST_F(ResponseGraph, RangeChangeAndResetWipeTheLineButKeepTheValue) {
    graph.AddPoint(700);
    graph.AddPoint(300);
    ASSERT_GT(CountPlotPixels(), 0);
    graph.SetRange(0, 1000, 0);
    EXPECT_EQ(CountPlotPixels(), 0);
    graph.Step();  // continues from the value that was current
    const int y = graph.ValueY(300);
    EXPECT_EQ(LineRows(graph.PlotArea().right() - 4, 0, graph.PlotLayer().height() - 1), std::vector<int>{y});
    graph.Reset();
    EXPECT_EQ(CountPlotPixels(), 0);
}

TEST_F(ResponseGraph, ResizeMakesLayersOfTheNewSize) {
    graph.AddPoint(100);
    graph.resize(300, 120);
    EXPECT_EQ(graph.GridLayer().size(), QSize(296, 116));
    EXPECT_EQ(graph.PlotLayer().size(), QSize(296, 116));
    EXPECT_EQ(graph.PlotArea().right(), 286);
    EXPECT_EQ(graph.PlotArea().bottom(), 91);
    EXPECT_EQ(CountPlotPixels(), 0);
    graph.resize(2, 2);  // no room inside the frame: nothing to draw, nothing to fail
    graph.AddPoint(100);
    graph.Step();
    EXPECT_TRUE(graph.Composite().isNull());
}

}  // namespace
