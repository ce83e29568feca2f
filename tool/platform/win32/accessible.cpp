/*
 * Wraps the system's standard accessible object for a control so that a few answers change
 * according to AccessibleKind, while every other call is forwarded unchanged. AnswerAsAccessible
 * subclasses a control and stores the kind as the subclass data. The subclass procedure hands
 * WM_GETOBJECT to AnswerGetObject, which wraps the client object from CreateStdAccessibleObject
 * and returns it through LresultFromObject. Win32LiveRegion sets the polite LiveSetting through
 * the property services and raises the live-region WinEvent on each change. The high-contrast flag
 * is cached by ReadHighContrast and only read by HighContrast, both on the window thread.
 */
#include "platform/win32/accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <array>

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
// Defined only when the headers lack it, so Changed can still raise the event.
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace updtool::win32 {
namespace {

// UI Automation's LiveSetting property, as the property services take it.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
// MarkPolite sends this as a VT_I4 value of the LiveSetting property.
constexpr long kLivePolite = 1;

// Identifies this subclass, so RemoveWindowSubclass on WM_NCDESTROY removes only this one. Calling
// SetWindowSubclass again with the same id replaces the stored kind.
constexpr UINT_PTR kSubclassId = 0x4131;

// Only questions about the control itself are changed. Any other child id or variant type goes to
// the system's object unchanged.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The buffer has room for the terminator and is then cut to the count GetWindowTextW copied, so a
// failed read gives an empty string.
std::wstring WindowString(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), n + 1)));
  return text;
}

// The label before `hwnd` in the z-order, if that is a static.
HWND LabelBefore(HWND hwnd) {
  HWND previous = GetWindow(hwnd, GW_HWNDPREV);
  // A longer class name is truncated to fit the 16 characters and then fails the comparison.
  wchar_t cls[16] = {};
  if (previous == nullptr || GetClassNameW(previous, cls, 16) == 0) return nullptr;
  // The comparison ignores case, so CreateControl's "STATIC" matches.
  return lstrcmpiW(cls, L"Static") == 0 ? previous : nullptr;
}

// The system's object for a control, with what `kind` changes; every other
// question goes to the system's object.
class Accessible final : public IAccessible {
 public:
  // Takes over the caller's reference to inner, which the destructor releases. The object starts
  // with one reference of its own.
  Accessible(HWND hwnd, IAccessible* inner, AccessibleKind kind)
      : hwnd_(hwnd), inner_(inner), kind_(kind) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // These interfaces return this wrapper with a new reference. For any other interface the
    // pointer handed out is the inner object, not this one.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // The children's enumeration and the window are the system object's.
    return inner_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    // Reaching zero runs the private destructor, which also releases the inner object.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return inner_->GetTypeInfoCount(n);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(i, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid,
                                          DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, n, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* error, UINT* arg) override {
    // Late-bound calls go straight to the system's object and never reach the overrides below.
    return inner_->Invoke(id, iid, lcid, flags, params, result, error, arg);
  }

  // IAccessible: what differs.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // A kNamedByLabel control takes the preceding static's text as its name. With no such static,
    // or an empty one, the system's name stands.
    if (kind_ == AccessibleKind::kNamedByLabel && IsSelf(child) && name != nullptr) {
      if (HWND label = LabelBefore(hwnd_)) {
        const std::wstring text = WindowString(label);
        if (!text.empty()) {
          *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
          return *name != nullptr ? S_OK : E_OUTOFMEMORY;
        }
      }
    }
    return inner_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (kind_ == AccessibleKind::kProgress && IsSelf(child) && value != nullptr) {
      // The low and high ends come from PBM_GETRANGE with TRUE and FALSE.
      const auto low = static_cast<int>(SendMessageW(hwnd_, PBM_GETRANGE, TRUE, 0));
      const auto high = static_cast<int>(SendMessageW(hwnd_, PBM_GETRANGE, FALSE, 0));
      const auto pos = static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0));
      // MulDiv scales the position and rounds. For example, range 20..220 at position 120 gives
      // 100*100/200 = 50%. An empty or inverted range gives 0%.
      const int percent = high > low ? MulDiv(pos - low, 100, high - low) : 0;
      const std::wstring text = std::to_wstring(percent) + L"%";
      *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return *value != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // A failed or empty inner answer is replaced below by the control's window text. A combo box's
    // text is its selected entry.
    const HRESULT hr = inner_->get_accValue(child, value);
    // A list's value is the entry it shows (where the system's object
    // gives it as the name instead).
    if (kind_ == AccessibleKind::kNamedByLabel && IsSelf(child) && value != nullptr &&
        (hr != S_OK || *value == nullptr || SysStringLen(*value) == 0)) {
      const std::wstring text = WindowString(hwnd_);
      if (!text.empty()) {
        // Frees the inner string only when the call succeeded, since only then does *value own
        // one. SysFreeString(nullptr) does nothing.
        SysFreeString(hr == S_OK ? *value : nullptr);
        *value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *value != nullptr ? S_OK : E_OUTOFMEMORY;
      }
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // Check marks and blanks both report a check button and are told apart only by
    // STATE_SYSTEM_CHECKED in get_accState.
    if (IsSelf(child) && role != nullptr &&
        (kind_ == AccessibleKind::kCheckMark || kind_ == AccessibleKind::kBlank ||
         kind_ == AccessibleKind::kProgress)) {
      VariantInit(role);
      role->vt = VT_I4;
      role->lVal =
          kind_ == AccessibleKind::kProgress ? ROLE_SYSTEM_PROGRESSBAR : ROLE_SYSTEM_CHECKBUTTON;
      return S_OK;
    }
    return inner_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    // Starts from the system's state, clears focusable and checked, then sets read-only.
    const HRESULT hr = inner_->get_accState(child, state);
    if (SUCCEEDED(hr) && IsSelf(child) && state != nullptr && state->vt == VT_I4) {
      // A picture takes no focus and no click: it only tells.
      if (kind_ == AccessibleKind::kCheckMark || kind_ == AccessibleKind::kBlank) {
        state->lVal &= ~static_cast<long>(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED);
        state->lVal |= STATE_SYSTEM_READONLY;
        // Checked is set back only for a mark, so a blank never reports checked, whatever the
        // inner object says.
        if (kind_ == AccessibleKind::kCheckMark) state->lVal |= STATE_SYSTEM_CHECKED;
      }
    }
    return hr;
  }

  // IAccessible: the system object's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return inner_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return inner_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return inner_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return inner_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return inner_->get_accHelp(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
    return inner_->get_accKeyboardShortcut(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return inner_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return inner_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
    return inner_->get_accDefaultAction(child, text);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return inner_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h,
                                        VARIANT child) override {
    return inner_->accLocation(x, y, w, h, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(dir, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return inner_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return inner_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return inner_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  // Private, so the object is destroyed only when Release reaches zero.
  ~Accessible() { inner_->Release(); }

  // The creator's reference. AnswerGetObject drops it once LresultFromObject has taken its own.
  LONG refs_ = 1;
  HWND hwnd_;
  IAccessible* inner_;
  AccessibleKind kind_;
};

// The kind arrives as the reference data given to SetWindowSubclass. A zero answer falls through
// to DefSubclassProc, so the default handling replies.
LRESULT CALLBACK AccessibleSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR kind) {
  if (msg == WM_GETOBJECT) {
    if (const LRESULT answer = AnswerGetObject(hwnd, wp, lp, static_cast<AccessibleKind>(kind))) {
      return answer;
    }
  } else if (msg == WM_NCDESTROY) {
    // The subclass is removed on the window's last message, before the window goes.
    RemoveWindowSubclass(hwnd, &AccessibleSubclass, kSubclassId);
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

// Finds the pair that e belongs to and returns its label text with the done or not-done suffix.
// Each UTF-16 unit is copied as one wchar_t.
std::wstring IndicatorName(Element e) {
  for (const CheckPair& p : CheckPairs()) {
    if (e != p.blank && e != p.mark) continue;
    const std::u16string_view what = Design(p.label).content;
    return std::wstring(what.begin(), what.end()) + (e == p.mark ? L": done" : L": not done");
  }
  return {};
}

LRESULT AnswerGetObject(HWND hwnd, WPARAM wp, LPARAM lp, AccessibleKind kind) {
  // Truncated to LONG so the 32-bit object id compares correctly whatever the upper bits of a
  // 64-bit lParam hold. Other ids return 0.
  if (static_cast<LONG>(lp) != static_cast<LONG>(OBJID_CLIENT)) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&standard))) ||
      standard == nullptr) {
    return 0;
  }
  auto* object = new Accessible(hwnd, standard, kind);
  const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wp, object);
  // If LresultFromObject failed, this Release is the last one, which deletes the wrapper and the
  // standard object.
  object->Release();  // the answer holds its own reference
  // Negative results are error codes. Turning them into 0 makes the subclass pass the message on.
  return answer > 0 ? answer : 0;
}

bool AnswerAsAccessible(HWND control, AccessibleKind kind) {
  return SetWindowSubclass(control, &AccessibleSubclass, kSubclassId,
                           static_cast<DWORD_PTR>(kind)) != FALSE;
}

// The service is created on each call and released after it. The result is true only when
// SetHwndProp returned S_OK.
bool Win32LiveRegion::MarkPolite() {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services))) ||
      services == nullptr) {
    return false;
  }
  VARIANT polite;
  VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = kLivePolite;
  const HRESULT hr = services->SetHwndProp(region_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                           kLiveSettingProperty, polite);
  services->Release();
  return hr == S_OK;
}

void Win32LiveRegion::Changed() {
  // Raised on the same client object and child that MarkPolite marked.
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, region_, OBJID_CLIENT, CHILDID_SELF);
}

namespace {
bool highContrast = false;  // window thread only
}  // namespace

bool HighContrast() {
  return highContrast;
}

// cbSize must be set before the call. Any failure of SystemParametersInfoW leaves the flag false.
void ReadHighContrast() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  highContrast =
      SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != FALSE &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace updtool::win32
