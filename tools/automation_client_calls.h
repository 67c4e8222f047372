// What an automation client does with the host's automation object, for the client program and
// the tests: reach the class, create objects, find the running one, and call Id, Name and
// Execute through IDispatch. Windows only; call from a thread that has initialised COM. Interface
// references are held in orv::ComPtr (com_objects.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace automation_client {

// {142FBCB0-7F2E-11CE-B7DC-02608CDC24FA}
inline constexpr CLSID kClsidAutomationServer = {
    0x142FBCB0, 0x7F2E, 0x11CE, {0xB7, 0xDC, 0x02, 0x60, 0x8C, 0xDC, 0x24, 0xFA}};

// "0x8007000E".
std::string hresultText(HRESULT hr);

// Polls CoGetClassObject for the local server's class object until it is reachable or
// `timeoutMs` has passed; creates nothing. S_OK, or the last failure.
HRESULT waitForServer(DWORD timeoutMs);

// CoCreateInstance of the class for a local server, asking for IDispatch.
HRESULT createObject(IDispatch** object);

// GetActiveObject of the class, then IDispatch of what is registered.
HRESULT activeObject(IDispatch** object);

// Property gets and the Execute method, by name through GetIDsOfNames and Invoke.
HRESULT readId(IDispatch* object, std::int32_t& id);
HRESULT readName(IDispatch* object, std::string& name);
HRESULT execute(IDispatch* object, const std::string& command, std::string& result);

}  // namespace automation_client
