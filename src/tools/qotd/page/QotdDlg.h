#pragma once

#include "framework/ToolPage.h"

class QCheckBox;
class CHistoryCombo;
class CResultText;

class CQotdDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CQotdDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* AddressBox() const { return m_address; }
    CResultText* ResultTextControl() const { return m_result; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    CHistoryCombo* m_address;
    QCheckBox* m_preferV6 = nullptr;
    CResultText* m_result;
};
