#include "icmp/graph/ResponseGraph.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kRightMargin = 10;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 25;
constexpr int kSegmentStart = 6;  // the new segment runs from plot right - 6 to plot right - 2
constexpr int kSegmentEnd = 2;
constexpr int kLabelGap = 4;
constexpr int kDotSpacing = 4;
constexpr int kCharWidth = 6;  // left margin per character of the widest vertical label
constexpr int kTextBox = 1000;

// Decimal digits before the point of a bound, as the left margin counts them; a bound of 0 adds none.
int IntegerDigits(double bound) {
    if (bound == 0.0 || !std::isfinite(bound)) {
        return 0;
    }
    return std::abs(static_cast<int>(std::trunc(std::log10(std::abs(bound)))));
}

QFont LabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Light);
    return font;
}

}  // namespace

CResponseGraph::CResponseGraph(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ApplySize();
    FullRedraw();
}

void CResponseGraph::SetRange(double lower, double upper, int decimals) {
    m_lower = lower;
    m_upper = upper;
    m_range = upper - lower;
    m_decimals = std::clamp(decimals, 0, 15);
    ApplySize();
    FullRedraw();
}

void CResponseGraph::SetXUnits(const QString& text) {
    m_xUnits = text;
    FullRedraw();
}

void CResponseGraph::SetYUnits(const QString& text) {
    m_yUnits = text;
    FullRedraw();
}

void CResponseGraph::SetBackgroundColor(const QColor& colour) {
    m_background = colour;
    FullRedraw();
}

void CResponseGraph::SetGridColor(const QColor& colour) {
    m_gridColour = colour;
    FullRedraw();
}

void CResponseGraph::SetPlotColor(const QColor& colour) {
    m_plotColour = colour;
    FullRedraw();
}

double CResponseGraph::AddPoint(double value) {
    const double old = m_current;
    m_previous = m_current;
    m_current = value;
    DrawStep();
    update();
    return old;
}

void CResponseGraph::Step() {
    DrawStep();
    // Shown at once: a run of lost requests would otherwise leave the graph standing still.
    update();
}

void CResponseGraph::Reset() {
    FullRedraw();
}

int CResponseGraph::ValueY(double value) const {
    const double offset = std::trunc((value - m_lower) * m_scale);
    // Far-off values only need to land well outside the frame, where they are cut off.
    constexpr double kFar = 1 << 20;
    return m_plotBottom - static_cast<int>(std::isnan(offset) ? 0.0 : std::clamp(offset, -kFar, kFar));
}

QImage CResponseGraph::Composite() const {
    QImage image = m_grid;
    if (!image.isNull() && !m_plot.isNull()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        painter.drawImage(0, 0, m_plot);
    }
    return image;
}

QString CResponseGraph::UpperLabel() const {
    return QString::asprintf("%.*f", m_decimals, m_upper);
}
QString CResponseGraph::LowerLabel() const {
    return QString::asprintf("%.*f", m_decimals, m_lower);
}
QString CResponseGraph::StepsLabel() const {
    return QString::number((m_plotRight - m_plotLeft) / kStepPixels);
}

void CResponseGraph::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (contentsRect().size() != m_client) {
        ApplySize();
        FullRedraw();
    }
}

void CResponseGraph::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    if (m_grid.isNull()) {
        painter.fillRect(client, m_background);
        return;
    }
    painter.drawImage(client.topLeft(), Composite());
}

void CResponseGraph::ApplySize() {
    m_client = contentsRect().size();
    m_plotRight = m_client.width() - kRightMargin;
    m_plotTop = kTopMargin;
    m_plotBottom = m_client.height() - kBottomMargin;
    m_plotLeft = 20;
    m_scale = m_range != 0.0 ? (m_plotBottom - m_plotTop) / m_range : 0.0;
}

void CResponseGraph::FullRedraw() {
    if (contentsRect().size() != m_client) {
        ApplySize();  // resized while hidden, when no resize event comes
    }
    if (m_client.isEmpty()) {
        m_grid = QImage();
        m_plot = QImage();
        update();
        return;
    }
    // Layers of another size would be cut or leave a strip unpainted: they are made afresh. They hold the
    // screen's pixels (twice as many each way at 200 %), so labels and line stay sharp at any scale.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(m_client) * ratio).toSize();
    const auto fresh = [&](QImage& layer) {
        if (layer.size() != pixels || layer.devicePixelRatio() != ratio) {
            layer = QImage(pixels, QImage::Format_RGB32);
            layer.setDevicePixelRatio(ratio);
        }
    };
    fresh(m_grid);
    m_grid.fill(m_background);
    const int digits = std::max(IntegerDigits(m_upper), IntegerDigits(m_lower));
    m_plotLeft = (digits + m_decimals + 4) * kCharWidth;
    DrawGrid(m_grid);
    DrawLabels(m_grid);
    fresh(m_plot);
    m_plot.fill(m_background);
    update();
}

void CResponseGraph::DrawGrid(QImage& layer) {
    QPainter painter(&layer);
    painter.setPen(QPen(m_gridColour, 0));
    painter.drawLine(m_plotLeft, m_plotTop, m_plotRight, m_plotTop);
    painter.drawLine(m_plotLeft, m_plotBottom, m_plotRight, m_plotBottom);
    painter.drawLine(m_plotLeft, m_plotTop, m_plotLeft, m_plotBottom);
    painter.drawLine(m_plotRight, m_plotTop, m_plotRight, m_plotBottom);
    const int height = m_plotBottom - m_plotTop;
    const int middle = m_plotTop + height / 2;
    for (const int y : {middle - height / 4, middle, middle + height / 4}) {
        for (int x = m_plotLeft; x <= m_plotRight; x += kDotSpacing) {
            painter.drawPoint(x, y);
        }
    }
}

void CResponseGraph::DrawLabels(QImage& layer) {
    QPainter painter(&layer);
    painter.setPen(m_gridColour);
    painter.setFont(LabelFont());
    const QFontMetrics metrics(painter.font());
    const int labelRight = m_plotLeft - kLabelGap;
    const int below = m_plotBottom + kLabelGap;
    painter.drawText(QRect(labelRight - kTextBox, m_plotTop, kTextBox, kTextBox),
                     Qt::AlignRight | Qt::AlignTop, UpperLabel());
    const QString lower = LowerLabel();
    painter.drawText(QPoint(labelRight - metrics.horizontalAdvance(lower), m_plotBottom), lower);
    painter.drawText(QRect(m_plotLeft, below, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("0"));
    painter.drawText(QRect(m_plotRight - kTextBox, below, kTextBox, kTextBox), Qt::AlignRight | Qt::AlignTop,
                     StepsLabel());
    const int centre = m_plotLeft + (m_plotRight - m_plotLeft) / 2;
    painter.drawText(QRect(centre - kTextBox / 2, below, kTextBox, kTextBox), Qt::AlignHCenter | Qt::AlignTop,
                     m_xUnits);
    // Turned to read upwards, its baseline on the middle of the left margin.
    painter.translate(m_plotLeft / 2, m_plotTop + (m_plotBottom - m_plotTop) / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(-metrics.horizontalAdvance(m_yUnits) / 2, 0), m_yUnits);
}

void CResponseGraph::DrawStep() {
    if (m_plot.isNull()) {
        return;
    }
    const int width = m_plotRight - m_plotLeft;
    const int height = m_plotBottom - m_plotTop;
    // Shift the plot area's rows left by one step, in the layer's own pixels.
    const qreal ratio = m_plot.devicePixelRatio();
    const auto pixel = [ratio](int logical) { return static_cast<int>(std::lround(logical * ratio)); };
    const int left = pixel(m_plotLeft);
    const int step = pixel(kStepPixels);
    const int count = std::min(pixel(width), m_plot.width() - left - step);
    for (int y = pixel(m_plotTop + 1); y < pixel(m_plotTop + height + 1) && y < m_plot.height() && count > 0;
         ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_plot.scanLine(y));
        std::memmove(row + left, row + left + step, static_cast<std::size_t>(count) * sizeof(QRgb));
    }
    QPainter painter(&m_plot);
    painter.fillRect(QRect(m_plotRight - kStepPixels, m_plotTop, kStepPixels, height), m_background);
    const int from = ValueY(m_previous);
    const int to = ValueY(m_current);
    painter.setPen(QPen(m_plotColour, 0));
    painter.drawLine(m_plotRight - kSegmentStart, from, m_plotRight - kSegmentEnd, to);
    painter.end();
    ClipAtFrame(from, to);
    m_previous = m_current;
}

void CResponseGraph::ClipAtFrame(int firstY, int secondY) {
    const int left = m_plotRight - kSegmentStart;
    const int width = kSegmentStart - 1;
    QPainter painter(&m_plot);
    if (firstY <= m_plotTop || secondY <= m_plotTop) {
        painter.fillRect(QRect(left, 0, width, m_plotTop + 1), m_background);
    }
    if (firstY >= m_plotBottom || secondY >= m_plotBottom) {
        painter.fillRect(QRect(left, m_plotBottom + 1, width, m_client.height() - m_plotBottom),
                         m_background);
    }
}
