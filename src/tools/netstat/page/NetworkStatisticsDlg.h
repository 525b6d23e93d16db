#pragma once

#include <string>

#include "framework/ToolPage.h"

class CResultText;
class QCheckBox;

class CNetworkStatisticsDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CNetworkStatisticsDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;
    void SaveSettings() override;

    unsigned Mask() const { return m_mask; }
    QCheckBox* AllBox() const { return m_all; }
    // The box of one group bit (lp::netstat::kTcp, ...).
    QCheckBox* GroupBox(unsigned bit) const;
    CResultText* Result() const { return m_result; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    void BuildLayout();
    void ApplyAll(bool all);
    void ShowMask();

    struct Group {
        unsigned bit;
        QCheckBox* box;
    };
    unsigned m_mask;
    QCheckBox* m_all;
    std::vector<Group> m_groups;
    CResultText* m_result;
};
