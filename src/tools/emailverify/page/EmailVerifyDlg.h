#pragma once

#include <memory>
#include <string>

#include <QString>

#include "dns/DnsConfig.h"
#include "framework/ToolPage.h"

class CHistoryCombo;
class CResultText;
class QCheckBox;
class QGridLayout;

namespace lp::emailverify {
struct LookupCaches;
}

class CEmailVerifyDlg final : public CToolPage {
    Q_OBJECT
public:
    // paths: where the run's resolver finds the configured name servers and the hosts file.
    explicit CEmailVerifyDlg(AppSettings& settings, QWidget* parent = nullptr,
                             lp::DnsPaths paths = lp::DnsPaths());
    ~CEmailVerifyDlg() override;

    void GetReport(std::string& report) const override;

    CHistoryCombo* AddressBox() const { return m_address; }
    CHistoryCombo* ServerBox() const { return m_server; }
    QCheckBox* VerboseBox() const { return m_verbose; }
    QCheckBox* UseVrfyBox() const { return m_useVrfy; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    CResultText* ResultTextControl() const { return m_result; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QGridLayout* BuildForm();
    bool TakeAddress(std::string& typed);

    lp::DnsPaths m_paths;
    // Kept between runs, and shared with a worker that may outlive the page.
    std::shared_ptr<lp::emailverify::LookupCaches> m_caches;
    CHistoryCombo* m_address;
    CHistoryCombo* m_server;
    QCheckBox* m_verbose;
    QCheckBox* m_useVrfy;
    QCheckBox* m_preferV6 = nullptr;
    CResultText* m_result;
    // The Name Server the result text came from, for the report: as typed, or the configured server that
    // answered in its place; empty before a run and after Clear.
    QString m_reportedServer;
};
