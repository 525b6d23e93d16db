#pragma once

#include "framework/ToolPage.h"
#include "tools/throughput/engine/ThroughputStats.h"

class CHistoryCombo;
class CResultList;
class CValueLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class CPasswordKeeper;

class CThroughputDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CThroughputDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;
    void SaveSettings() override;

    CHistoryCombo* UrlBox() const { return m_url; }
    QLineEdit* UserBox() const { return m_user; }
    QLineEdit* PasswordBox() const { return m_password; }
    CValueLabel* StatusLine() const { return m_status; }
    // Where the page says that no keyring keeps the password; hidden while it has nothing to say.
    QLabel* Notice() const { return m_notice; }
    CResultList* List() const { return m_list; }
    // Max, Min, Avg, Avg. Bytes / Sec, Total Transfer Time, Total Transfer Size.
    const std::vector<CValueLabel*>& Figures() const { return m_figures; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QWidget* BuildStatistics();
    void ShowFigures(const lp::throughput::FigureTexts& texts);
    lp::throughput::FigureTexts FigureTexts() const;

    CHistoryCombo* m_url;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_preferV6 = nullptr;
    std::vector<CValueLabel*> m_figures;
    CValueLabel* m_status;
    QLabel* m_notice;
    CResultList* m_list;
    CPasswordKeeper* m_keeper;
};
