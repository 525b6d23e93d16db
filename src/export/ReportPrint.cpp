#include "export/ReportPrint.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include "export/PrintJob.h"

bool PrintReportOn(QPrinter& printer, const std::string& report) {
    return CPrintJob::PrintText(printer, QApplication::applicationName(), QString::fromStdString(report));
}

bool PrintReport(QWidget* parent, const std::string& report) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QApplication::applicationName());
    QPrintDialog dialog(&printer, parent);
    // The whole report always: no page range, selection or current page.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return PrintReportOn(printer, report);
}
