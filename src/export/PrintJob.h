#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringView>

class QPrinter;

// One print run of plain text: a fixed-pitch font, half-inch margins, every line drawn as it stands (not
// wrapped: what passes the page's right edge is cut off), a new page when the next line would pass the
// bottom margin, and on each page a header with the application name, the page number and a red rule.
// All positions are in the printer's device units.
class CPrintJob final {
public:
    explicit CPrintJob(QPrinter& printer);
    ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Opens the document; false when the printer cannot start it (nothing is printed then).
    bool Begin(const QString& documentName);
    void PrintLine(QStringView line);
    // Ends the last page and the document; false when the printer reported a failure.
    bool End();

    // Prints text split at line feeds (carriage returns are dropped) as one document.
    static bool PrintText(QPrinter& printer, const QString& documentName, const QString& text);

    int PageNumber() const { return m_page; }
    int TopMargin() const { return m_top; }
    int LeftMargin() const { return m_left; }
    int RightMargin() const { return m_right; }
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    int LineHeight() const { return m_lineHeight; }
    int RuleThickness() const { return m_rule; }

private:
    void StartPage();
    void DrawHeader();
    // The part of the line that lies at least partly on the page.
    QString VisiblePart(QStringView line) const;

    QPrinter& m_printer;
    QPainter m_painter;
    QFont m_font;
    int m_top = 0;
    int m_left = 0;
    int m_right = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_lineHeight = 0;
    int m_ascent = 0;
    int m_rule = 1;
    int m_y = 0;
    int m_page = 0;
    bool m_pageOpen = false;
    bool m_documentOpen = false;
};
