#pragma once

#include <string>

#include "framework/ToolPage.h"

class CHistoryCombo;
class CResultList;
class QCheckBox;
class QSpinBox;

class CTraceRouteDlg final : public CToolPage {
    Q_OBJECT
public:
    explicit CTraceRouteDlg(AppSettings& settings, QWidget* parent = nullptr);

    void GetReport(std::string& report) const override;

    CHistoryCombo* AddressBox() const { return m_address; }
    QSpinBox* TimeoutBox() const { return m_timeout; }
    QSpinBox* DelayBox() const { return m_delay; }
    QSpinBox* PacketSizeBox() const { return m_packetSize; }
    QSpinBox* MaxHopsBox() const { return m_maxHops; }
    QCheckBox* NameLookupBox() const { return m_lookup; }
    QCheckBox* PreferV6Box() const { return m_preferV6; }
    CResultList* List() const { return m_list; }

protected:
    void OnGo() override;
    void OnClear() override;
    void SetInputsEnabled(bool enabled) override;
    QWidget* ResultControl() const override;

private:
    QLayout* BuildFields();
    void BindToolSettings();

    CHistoryCombo* m_address;
    QSpinBox* m_timeout;
    QSpinBox* m_delay;
    QSpinBox* m_packetSize;
    QSpinBox* m_maxHops;
    QCheckBox* m_lookup;
    QCheckBox* m_preferV6;
    CResultList* m_list;
    std::string m_note;  // why the last trace ended short of its host, for the report
};
