#include "app/MibSourceCheck.h"

#include "core/MessageFormat.h"
#include "mib/MibMessages.h"
#include "mib/SystemTables.h"
#include "settings/ShowOnceDlg.h"

namespace {

void Report(SettingsStore& settings, unsigned number, const lp::mib::SourceFailure& failure,
            QWidget* parent) {
    const std::string text =
        lp::FormatMessage(lp::mib::kUnableToLoad, {failure.source, static_cast<std::int64_t>(failure.error)});
    CShowOnceDlg::ShowOnce(settings, number, QString::fromStdString(text), QMessageBox::Warning, parent);
}

}  // namespace

void CheckMibSources(SettingsStore& settings, QWidget* parent) {
    if (const auto failure = lp::mib::CheckTableSources()) {
        Report(settings, lp::mib::kTablesMessage, *failure, parent);
    }
    if (const auto failure = lp::mib::CheckArpSource()) {
        Report(settings, lp::mib::kArpMessage, *failure, parent);
    }
}
