#pragma once

#include <array>

#include "framework/ToolPage.h"

class CResultText;
class QCheckBox;

class CNetIPInfoDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CNetIPInfoDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    // Adapter, Interface, Network Params, Winsock and Local ARP Table, in the page's order.
    const std::array<QCheckBox*, 5>& SectionBoxes() const { return m_sections; }
    CResultText* ResultTextControl() const { return m_result; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    std::array<QCheckBox*, 5> m_sections;
    CResultText* m_result;
};
