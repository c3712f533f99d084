// The report of a calculation, made once and used by both the printer and the PDF file: the
// inputs of the calculation and its results with their captions and units, the identities it
// keeps, and its account on the pages after. Also the same figures as a table for spreadsheets.
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "calc/account.h"
#include "calc/taxes.h"

class QDate;
class QMimeData;
class QPagedPaintDevice;
class QTextDocument;

namespace vomb::ui {

// The figures as the window shows them: the input texts of the calculation and its results.
struct ShownFigures {
    std::array<QString, kInputCount> inputs;
    std::array<QString, kResultCount> results;
};

// A shown figure ("1000000,50", "-3,60") as a number in a form that reads the same in every
// locale: "." before the fraction, no trailing zeros ("1000000.5", "-3.6").
QString LocaleFreeNumber(const QString& shown);

// The inputs, then the results, one row each: caption, figure, unit. text/plain has one row a
// line with tabs between the cells; text/html a table whose figure cells also carry the
// locale-free number in the attributes spreadsheets read, so that each pastes as a number.
std::unique_ptr<QMimeData> TableMimeData(const ShownFigures& figures);

// The report as HTML, dated `date`; the account starts on a page of its own.
QString ReportHtml(const ShownFigures& figures, const Account& account, const QDate& date);

// The report laid out in the window's font for A4 portrait pages.
std::unique_ptr<QTextDocument> MakeReport(const ShownFigures& figures, const Account& account,
                                          const QDate& date);

// Prints `report` on `device`, A4 portrait.
void PrintReport(QTextDocument& report, QPagedPaintDevice& device);

// Writes `report` as a PDF file at `path`, whole or not at all: it goes to a temporary file
// beside it that replaces `path` only when complete. Returns the reason for a failure, or an
// empty text.
QString WriteReportPdf(QTextDocument& report, const QString& path);

// "Расчёт налогов ИП 2026-12-16.pdf"
QString SuggestedPdfName(const QDate& date);

}  // namespace vomb::ui
