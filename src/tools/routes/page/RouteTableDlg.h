#pragma once

#include <string>

#include "framework/ToolPage.h"

class CResultList;

class CRouteTableDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CRouteTableDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CResultList* Routes() const { return m_routes; }
    CResultList* Interfaces() const { return m_interfaces; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QWidget* m_lists;
    CResultList* m_routes;
    CResultList* m_interfaces;
};
