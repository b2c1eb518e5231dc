/*
 * Answers the interfaces of the outside filters by writing each call into the script as a name
 * with its arguments. Objects and strings that a test may want to inspect are also stored in the
 * script, and dwAnswer is what the queries for a value give back. QueryOutside decides which
 * interfaces the filter admits to having.
 */
#include "tests/support/outside_interfaces.h"

#include "base/unknown.h"

#include <d3d9.h>

#include <dxva2api.h>
#include <mfobjects.h>

#include <algorithm>

template <class... Interfaces>
bool OutsideInterfaces::QueryAmong(REFIID riid, void** ppv)
{
    // The fold stops at the first interface that matches and can be given out. Naming the type in
    // GetInterface picks the right base among the many that derive from IUnknown.
    return ((riid == __uuidof(Interfaces) && SUCCEEDED(GetInterface<Interfaces>(this, ppv))) || ...);
}

bool OutsideInterfaces::QueryOutside(REFIID riid, void** ppv)
{
    // The lacks list is consulted first, so a test can hide an interface. IUnknown is not in the
    // list below, which leaves it to the filter's own base class.
    return std::ranges::count(m_pScript->lacks, riid) == 0 &&
           QueryAmong<IFileSourceFilter, IVXRegPath, INOX_HW_Acceleration, IDemuxPID2, IVXSeekingProperty, IVideoSet2,
                      IVideoSet3, IVideoConfig, IVXVideoDecimationControl, IVXStereoMode, IVideoRegulator5,
                      IVideoRegulator7, IVideoRegulator8, IVideoRegulator9, IRegulatorMemMgr, INOX_Color_Space,
                      IVXRGLConfig, IVXVividhueTransform, IVXVHXConfig, IAuRsmplSetting>(riid, ppv);
}

STDMETHODIMP OutsideInterfaces::Load(LPCOLESTR wszFile, const AM_MEDIA_TYPE*)
{
    m_pScript->loadedFile = wszFile;
    return m_pScript->Record("Load");
}

STDMETHODIMP OutsideInterfaces::SetRegistryPath(UINT64* pRoot, LPCWSTR wszPath, DWORD dwLength, DWORD dwFlags)
{
    return m_pScript->Record("RegistryPath", *pRoot, Narrow(wszPath), dwLength, dwFlags);
}

STDMETHODIMP OutsideInterfaces::SetDeviceManager(IUnknown* pManager)
{
    m_pScript->deviceManagers.push_back(pManager);
    return m_pScript->Record("DeviceManager");
}

STDMETHODIMP OutsideInterfaces::GetDeviceManager(REFIID riid, void** ppv)
{
    // Detach passes the reference on to the caller. For another riid, or a manager the script does
    // not have, *ppv becomes null and the answer is E_NOINTERFACE.
    CComPtr<IUnknown> pManager;
    if (riid == __uuidof(IDirect3DDeviceManager9))
        pManager = m_pScript->pD3D9Manager;
    if (riid == __uuidof(IMFDXGIDeviceManager))
        pManager = m_pScript->pDXGIManager;
    *ppv = pManager.Detach();
    return *ppv ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP OutsideInterfaces::SetParam(DWORD id, void* pValue)
{
    const auto* const pValues = static_cast<const DWORD*>(pValue);
    // An indexed value is two DWORDs, index and value, so pValue must point to both. Other ids
    // have one DWORD read.
    return id == DemuxParam::IndexedValue ? m_pScript->Record("Param", Hex(id), pValues[0], pValues[1])
                                          : m_pScript->Record("Param", Hex(id), pValues[0]);
}

HRESULT OutsideInterfaces::OnControl(const std::string& face, DWORD id, void* pIn, DWORD inSize, void* pOut,
                                     DWORD outSize)
{
    // The sizes tell the kinds of call apart. In a 64-bit process, 4 bytes in are a number, 8
    // bytes in are a pointer to a string, and 4 bytes out with nothing in are a query.
    if (inSize == sizeof(DWORD) && !pOut && outSize == 0)
        return m_pScript->Record(face, Hex(id), *static_cast<DWORD*>(pIn));
    if (inSize == sizeof(LPCWSTR) && !pOut && outSize == 0)
    {
        m_pScript->wszDecoderString = *static_cast<LPCWSTR*>(pIn);
        // The quotes keep an empty string visible in the record.
        return m_pScript->Record(face, Hex(id), "'" + Narrow(m_pScript->wszDecoderString) + "'");
    }
    if (outSize == sizeof(DWORD) && !pIn && inSize == 0)
    {
        *static_cast<DWORD*>(pOut) = m_pScript->dwAnswer;
        return m_pScript->Record(face, Hex(id), "?");
    }
    // A wrong mix of pointers and sizes is recorded too, so that it shows up when a test compares
    // the record.
    return m_pScript->Record(face, Hex(id), "malformed");
}

STDMETHODIMP OutsideInterfaces::GetModes(DWORD list, DWORD* pCount, DWORD* pModes)
{
    if (list != 2)
        return E_INVALIDARG;
    // A caller asks twice: first with null pModes for the count, then with an array. *pCount says
    // how many to copy, so it must not exceed the number of modes in the script.
    if (pModes)
        std::copy_n(m_pScript->decimationModes.begin(), *pCount, pModes);
    return SetResult(pCount, m_pScript->decimationModes.size());
}

STDMETHODIMP OutsideInterfaces::GetFullRangeSupport(DWORD mode, DWORD* pValue, DWORD* pSize)
{
    // The exchange records the value that the caller put in and leaves dwAnswer in its place.
    return m_pScript->Record("FullRange?", mode, std::exchange(*pValue, m_pScript->dwAnswer), *pSize);
}

STDMETHODIMP OutsideInterfaces::SetColorSpace(Desc p)
{
    m_pScript->pColorSpace = p;
    // The digits are taken now, so the record keeps the values as they were during the call.
    return m_pScript->Record("Color", ColorDigits(*p));
}

STDMETHODIMP OutsideInterfaces::SetMemMgr(INOXMemMgr* pMemMgr)
{
    m_pScript->pMemMgr = pMemMgr;
    return m_pScript->Record("MemMgr");
}

STDMETHODIMP OutsideInterfaces::SetValue(DWORD id, DWORD* pValue, DWORD* pSize)
{
    return m_pScript->Record("Value", id, *pValue, *pSize);
}

STDMETHODIMP OutsideInterfaces::GetValue(DWORD id, DWORD* pValue, DWORD* pSize)
{
    *pValue = m_pScript->dwAnswer;
    // The answer is already in *pValue here, whatever Record returns.
    return m_pScript->Record("Value?", id, *pSize);
}
