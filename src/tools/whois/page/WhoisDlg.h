#pragma once

#include "framework/ToolPage.h"

class QCheckBox;
class CHistoryCombo;
class CResultText;

class CWhoisDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CWhoisDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* QueryBox() const { return m_query; }
    CHistoryCombo* ServerBox() const { return m_server; }
    CResultText* ResultTextControl() const { return m_result; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    CHistoryCombo* m_query;
    CHistoryCombo* m_server;
    QCheckBox* m_preferV6 = nullptr;
    CResultText* m_result;
};
