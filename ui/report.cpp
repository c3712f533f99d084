/*
 * Turns the figures the window shows into rows, and the rows into a table for the clipboard or,
 * with the account, into an HTML report. The report becomes a text document that PrintReport puts
 * on a printer or, through WriteReportPdf, into a PDF, so both get the same page layout. Figures
 * stay text throughout: nothing is calculated or rounded here.
 */
#include "ui/report.h"

#include <string_view>

#include <QDate>
#include <QFont>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include "calc/fields.h"
#include "product.h"

namespace vomb::ui {

namespace {

// The length goes along because a string_view need not end in a null character.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window's typeface; sized in points, since a page has no screen dpi.
const char* const kFontFamily = "DejaVu Sans Condensed";
constexpr int kFontPoints = 10;
QString Title() { return QStringLiteral(VOMB_DISPLAY_NAME); }

struct Row {
    QString caption;
    QString figure;
    QString unit;
};

// The inputs, then the results, in the calculation's order.
QList<Row> Rows(const ShownFigures& figures) {
    // The inputs must stay in front: ReportHtml cuts this list at kInputCount into its two tables,
    // so an extra row before that point would push the last input in among the results.
    QList<Row> rows;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        rows.append({Utf8(kInputFields[i].caption), figures.inputs[i], Utf8(kInputFields[i].unit)});
    }
    for (std::size_t i = 0; i < kResultCount; ++i) {
        rows.append(
            {Utf8(kResultFields[i].caption), figures.results[i], Utf8(kResultFields[i].unit)});
    }
    return rows;
}

QString Cell(const QString& text) {
    return QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>");
}

// A figure's cell with its number beside the shown text: sdval and sdnum for the one family of
// spreadsheets, x:num for the other. The format keeps the two decimals the window shows.
QString FigureCell(const QString& figure) {
    // "1000000,50" is stored as 1000000.5 in both attributes, while the cell's text stays as
    // shown. The two-argument arg fills the places in one pass, so a percent sign in the text is
    // not read as another place.
    const QString number = LocaleFreeNumber(figure).toHtmlEscaped();
    return QStringLiteral("<td align=\"right\" sdval=\"%1\" sdnum=\"1049;0;0,00\" x:num=\"%1\">%2</td>")
        .arg(number, figure.toHtmlEscaped());
}

QString SummaryTable(const QString& heading, const QList<Row>& rows) {
    QString html = QStringLiteral("<h3>") + heading.toHtmlEscaped() +
                   QStringLiteral("</h3><table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">");
    for (const Row& row : rows) {
        html += QStringLiteral("<tr>") + Cell(row.caption) +
                QStringLiteral("<td align=\"right\">") + row.figure.toHtmlEscaped() +
                QStringLiteral("</td>") + Cell(row.unit) + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

QString LocaleFreeNumber(const QString& shown) {
    QString number = shown.trimmed();
    number.replace(u',', u'.');
    // Zeros are cut only when there is a point, or "100" would shrink to "1". "1000,00" goes
    // through "1000.00" and "1000." to "1000"; the loop stops at the point at the latest.
    if (number.contains(u'.')) {
        while (number.endsWith(u'0')) number.chop(1);
        if (number.endsWith(u'.')) number.chop(1);
    }
    // "-0,00" has come down to "-0" by now, and zero is to carry no sign.
    if (number == QStringLiteral("-0")) number = QStringLiteral("0");
    return number;
}

std::unique_ptr<QMimeData> TableMimeData(const ShownFigures& figures) {
    QString plain;
    QString html = QStringLiteral(
        "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta charset=\"utf-8\">"
        "</head><body><table>");
    for (const Row& row : Rows(figures)) {
        plain += row.caption + u'\t' + row.figure + u'\t' + row.unit + u'\n';
        html += QStringLiteral("<tr>") + Cell(row.caption) + FigureCell(row.figure) +
                Cell(row.unit) + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    auto data = std::make_unique<QMimeData>();
    data->setText(plain);
    data->setHtml(html);
    return data;
}

QString ReportHtml(const ShownFigures& figures, const Account& account, const QDate& date) {
    const QList<Row> rows = Rows(figures);
    QString html = QStringLiteral("<html><body><h2>") + Title().toHtmlEscaped() +
                   QStringLiteral("</h2><p>") +
                   date.toString(QStringLiteral("dd.MM.yyyy")).toHtmlEscaped() +
                   QStringLiteral("</p>");
    html += SummaryTable(QStringLiteral("Данные"), rows.mid(0, kInputCount));
    html += SummaryTable(QStringLiteral("Результаты"), rows.mid(kInputCount));
    if (!account.checks.empty()) {
        html += QStringLiteral("<h3>Проверки</h3>");
        for (const AccountCheck& check : account.checks) {
            html += QStringLiteral("<p>") + Utf8(check.formula).toHtmlEscaped() +
                    QStringLiteral("<br>") + Utf8(check.figures).toHtmlEscaped() +
                    (check.holds ? QStringLiteral(" — верно") : QStringLiteral(" — не сходится")) +
                    QStringLiteral("</p>");
        }
    }
    // The account: a page of its own, its lines kept as written, spaces and all.
    html += QStringLiteral("<div style=\"page-break-before: always\">");
    // A blank line gets a non-breaking space, so that its paragraph has something in it. The
    // entity stays out of the escaping, which would print it as letters.
    for (const std::string& line : WriteAccountText(account).lines) {
        html += QStringLiteral("<p style=\"white-space: pre-wrap; margin: 0\">") +
                (line.empty() ? QStringLiteral("&nbsp;") : Utf8(line).toHtmlEscaped()) +
                QStringLiteral("</p>");
    }
    return html + QStringLiteral("</div></body></html>");
}

std::unique_ptr<QTextDocument> MakeReport(const ShownFigures& figures, const Account& account,
                                          const QDate& date) {
    auto report = std::make_unique<QTextDocument>();
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPointSize(kFontPoints);
    report->setDefaultFont(font);
    report->setHtml(ReportHtml(figures, account, date));
    report->setMetaInformation(QTextDocument::DocumentTitle, Title());
    return report;
}

void PrintReport(QTextDocument& report, QPagedPaintDevice& device) {
    // Set here for any device, in place of a layout it already has, such as one chosen in a print
    // dialog. The document has no page size of its own, so print lays out a copy for the device
    // and leaves the report as it was.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    report.print(&device);
}

QString WriteReportPdf(QTextDocument& report, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    {
        // The writer uses the file, so its scope ends before commit closes the file and puts it in
        // place.
        QPdfWriter writer(&file);
        writer.setTitle(Title());
        writer.setCreator(QStringLiteral("vomb"));
        PrintReport(report, writer);
    }
    // A write that failed while printing, on a full disk for instance, comes out here: commit then
    // refuses, and the file at `path` stays as it was.
    if (!file.commit()) return file.errorString();
    return QString();
}

QString SuggestedPdfName(const QDate& date) {
    return Title() + u' ' + date.toString(Qt::ISODate) + QStringLiteral(".pdf");
}

}  // namespace vomb::ui
