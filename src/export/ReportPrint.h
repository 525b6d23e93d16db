#pragma once

#include <string>

class QPrinter;
class QWidget;

// Shows the print dialog (any printer the system has, or a PDF file) and prints the report text; Cancel
// prints nothing. True when a document was printed.
bool PrintReport(QWidget* parent, const std::string& report);
// Prints the report text on an already chosen printer.
bool PrintReportOn(QPrinter& printer, const std::string& report);
