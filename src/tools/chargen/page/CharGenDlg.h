#pragma once

#include <string>

#include "framework/ToolPage.h"

class QCheckBox;
class CHistoryCombo;
class CResultText;
class CValueLabel;

namespace lp::chargen {
struct FigureTexts;
}

class CCharGenDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CCharGenDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* AddressBox() const { return m_address; }
    CResultText* ResultTextControl() const { return m_result; }
    // The five value labels: Total, Time, Avg, Max, Min.
    lp::chargen::FigureTexts ShownFigures() const;

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QWidget* BuildStatistics();
    void ShowFigures(const lp::chargen::FigureTexts& texts);

    CHistoryCombo* m_address;
    QCheckBox* m_preferV6 = nullptr;
    CValueLabel* m_total;
    CValueLabel* m_time;
    CValueLabel* m_average;
    CValueLabel* m_highest;
    CValueLabel* m_lowest;
    CResultText* m_result;
    std::string m_target;  // from the last Go
};
