#include "export/PrintJob.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>

namespace {

constexpr int kPointSize = 10;
const QColor kRuleColour(255, 0, 0);

QFont FixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(kPointSize);
    return font;
}

}  // namespace

CPrintJob::CPrintJob(QPrinter& printer) : m_printer(printer) {}

CPrintJob::~CPrintJob() {
    if (m_documentOpen) {
        End();
    }
}

bool CPrintJob::Begin(const QString& documentName) {
    // Margins are measured from the paper's edges, whatever the printer's unprintable border.
    m_printer.setFullPage(true);
    m_printer.setDocName(documentName);
    if (!m_painter.begin(&m_printer)) {
        return false;
    }
    m_documentOpen = true;
    m_font = QFont(FixedPitchFont(), &m_printer);
    m_painter.setFont(m_font);
    const QFontMetrics metrics(m_font, &m_printer);
    m_lineHeight = metrics.lineSpacing();  // height plus leading
    m_ascent = metrics.ascent();
    m_top = m_printer.logicalDpiY() / 2;
    m_left = m_printer.logicalDpiX() / 2;
    m_right = m_left;
    m_rule = std::max(1, m_printer.logicalDpiX() / 100);
    m_pageWidth = m_printer.width();
    m_pageHeight = m_printer.height();
    m_y = m_top;
    return true;
}

void CPrintJob::StartPage() {
    // QPainter::begin has opened the first page already.
    if (m_page > 0) {
        m_printer.newPage();
    }
    ++m_page;
    m_pageOpen = true;
    m_y = m_top;
    m_painter.setClipRect(QRect(0, 0, m_pageWidth, m_pageHeight));
    DrawHeader();
}

void CPrintJob::DrawHeader() {
    const int textTop = m_top - m_lineHeight * 3 / 2;
    const QRect line(m_left, textTop, m_pageWidth - m_left - m_right, m_lineHeight);
    m_painter.setPen(Qt::black);
    m_painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QApplication::applicationName());
    m_painter.drawText(line, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                       QString::asprintf("%d", m_page));
    const int ruleCentre = m_top - m_lineHeight / 2;
    m_painter.fillRect(QRect(m_left, ruleCentre - m_rule / 2, m_pageWidth - m_left - m_right, m_rule),
                       kRuleColour);
}

void CPrintJob::PrintLine(QStringView line) {
    if (!m_documentOpen) {
        return;
    }
    // The bottom margin is as wide as the top one; a line that would reach into it goes on a new page.
    if (m_pageOpen && m_y + m_lineHeight > m_pageHeight - m_top) {
        m_pageOpen = false;
    }
    if (!m_pageOpen) {
        StartPage();
    }
    m_painter.setPen(Qt::black);
    m_painter.drawText(QPoint(m_left, m_y + m_ascent), VisiblePart(line));
    m_y += m_lineHeight;
}

QString CPrintJob::VisiblePart(QStringView line) const {
    const QFontMetrics metrics(m_font, &m_printer);
    const int room = m_pageWidth - m_left;
    QString text = line.toString();
    if (room <= 0) {
        return QString();
    }
    if (metrics.horizontalAdvance(text) <= room) {
        return text;
    }
    // The shortest prefix that reaches the edge: its last character is cut by the page itself.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) < room) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate()) {
        ++low;  // keep a character whole
    }
    text.truncate(low);
    return text;
}

bool CPrintJob::End() {
    if (!m_documentOpen) {
        return false;
    }
    m_documentOpen = false;
    m_pageOpen = false;
    return m_painter.end();
}

bool CPrintJob::PrintText(QPrinter& printer, const QString& documentName, const QString& text) {
    CPrintJob job(printer);
    if (!job.Begin(documentName)) {
        return false;
    }
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    QStringList lines = plain.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.back().isEmpty()) {
        lines.removeLast();  // the line end of the last line starts no line of its own
    }
    for (const QString& line : lines) {
        job.PrintLine(line);
    }
    return job.End();
}
