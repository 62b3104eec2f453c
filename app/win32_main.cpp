// c2e-gui.exe: the window that converts one C function into E text, on
// Windows. Exit status 0 when the window is closed, 1 if it cannot open.
#include <windows.h>

#include <commctrl.h>

#include "app/win32_window.h"
#include "engine/scratch.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  if (!LoadLibraryW(L"Msftedit.dll")) return 1;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  // The buffers live exactly as long as the window that converts with them:
  // created before it is shown, released once the message loop ends.
  c2e::ScratchBuffers scratch;
  HWND window = c2e::app::win32::CreateMainWindow(instance, scratch);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  HACCEL accelerators = c2e::app::win32::CreateAccelerators();
  MSG message{};
  BOOL got = 0;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (TranslateAcceleratorW(window, accelerators, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DestroyAcceleratorTable(accelerators);
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}
