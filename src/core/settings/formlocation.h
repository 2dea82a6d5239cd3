#pragma once
// A window's remembered position, size and state, and its text form.

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TRect&) const = default;
};

/// What the tracker needs of a window; the user interface implements it.
class ILocationForm {
public:
    virtual ~ILocationForm() = default;
    virtual bool Visible() const = 0;
    /// 0 normal, 1 minimized, 2 maximized.
    virtual int WindowState() const = 0;
    virtual void SetWindowState(int state) = 0;
    virtual TRect Bounds() const = 0;
    virtual void SetBounds(const TRect& r) = 0;
    /// Bounds the window has when returned to normal state.
    virtual TRect RestoredBounds() const = 0;
    virtual void SetRestoredBounds(const TRect& r) = 0;
    /// Stops the window from placing itself (centring on screen or owner).
    virtual void DisableAutoPlacement() = 0;
    /// The bounding box of all monitors.
    virtual TRect VirtualDesktop() const = 0;
};

/// Position, size, state and the remember flag of one window.
class TFormLocation {
public:
    TFormLocation() { Clear(); }

    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    int32_t WindowState = 0;
    bool Enabled = false;
    bool Valid = false;
    std::string Delimiter = ",";

    void Clear();
    /// "1" or "0", then ",Left,Top,Width,Height,WindowState" when valid.
    std::string LocationToText() const;
    void LocationFromText(std::string_view text);
    void AssignFromForm(const ILocationForm& form, bool useRestoredBounds);
    bool ApplyToForm(ILocationForm& form, bool fit) const;
    /// Pulls the form inside the virtual desktop.
    static void FitFormToDesktop(ILocationForm& form);
    /// The same rule on plain rectangles.
    static TRect FitRectToDesktop(TRect form, const TRect& desktop);
};

/// Follows one window: captures its location when it closes or hides, restores it when shown.
/// The window side calls the On... notifications.
class TFormLocationTracker {
public:
    explicit TFormLocationTracker(ILocationForm* form = nullptr) { Attach(form); }
    ~TFormLocationTracker() { Attach(nullptr); }

    TFormLocation Location;
    bool FitToDesktop = true;
    bool WindowStateChanged = false;

    void Attach(ILocationForm* form);
    ILocationForm* Form() const { return m_form; }
    void Clear() { Location.Clear(); }
    bool Remember() const { return Location.Enabled; }
    void SetRemember(bool on) { Location.Enabled = on; }
    void Capture();
    bool Restore();
    std::string SaveToText();
    void LoadFromText(std::string_view text);

    /// Notifications from the window side.
    void OnWindowStateChange() { WindowStateChanged = true; }
    void OnClose() { Capture(); }
    void OnVisibleChanged(bool visible);
    void OnDestroy() { Attach(nullptr); }

private:
    ILocationForm* m_form = nullptr;
};

} // namespace dorvane
