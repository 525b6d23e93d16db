#pragma once

#include <memory>
#include <string>

#include "dns/DnsConfig.h"
#include "framework/ToolPage.h"

class CHistoryCombo;
class CResultText;
class QCheckBox;
class QComboBox;
class QLabel;

namespace lp {
class CDnsResolver;
}

class CNSLookupDlg final : public CToolPage {
    Q_OBJECT
public:
    // paths: where the page's resolver finds the configured name servers and the hosts file.
    explicit CNSLookupDlg(AppSettings& settings, QWidget* parent = nullptr,
                          lp::DnsPaths paths = lp::DnsPaths());
    ~CNSLookupDlg() override;

    void GetReport(std::string& report) const override;

    CHistoryCombo* AddressBox() const { return m_address; }
    QComboBox* TypeBox() const { return m_type; }
    CHistoryCombo* ServerBox() const { return m_server; }
    QCheckBox* VerboseBox() const { return m_verbose; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    CResultText* ResultTextControl() const { return m_result; }
    QLabel* StatusLine() const { return m_status; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    void BuildForm();
    void BindToolSettings();
    void ShowResult(const std::string& text, const std::string& status = {});

    // Shared with a running worker, so that it outlives the page if a worker is still winding down.
    std::shared_ptr<lp::CDnsResolver> m_resolver;
    CHistoryCombo* m_address;
    QComboBox* m_type;
    CHistoryCombo* m_server;
    QCheckBox* m_verbose;
    QCheckBox* m_preferV6 = nullptr;
    QLabel* m_status;  // what the last run came to, in words
    CResultText* m_result;
    std::string m_text;  // the result text as shown, line ends and all, for the report
};
