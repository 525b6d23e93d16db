#pragma once

#include "framework/ToolPage.h"

class CResultText;
class QCheckBox;
class QLineEdit;

class CArpScanDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CArpScanDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;
    void SaveSettings() override;

    QLineEdit* AddressBox() const { return m_address; }
    QCheckBox* BestInterfaceBox() const { return m_bestInterface; }
    QCheckBox* BestRouteBox() const { return m_bestRoute; }
    CResultText* ResultTextControl() const { return m_result; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QLineEdit* m_address;
    QCheckBox* m_bestInterface;
    QCheckBox* m_bestRoute;
    CResultText* m_result;
};
