// Every interface of the outside filters, recording into a script.
#pragma once

#include "outside/audio_resampler.h"
#include "outside/color_transform.h"
#include "outside/splitter.h"
#include "outside/stereo_filters.h"
#include "outside/video_decoder.h"
#include "outside/video_regulator.h"
#include "tests/support/outside_script.h"

#include <memory>

// Keeps the two Control methods apart.
template <class VideoSet, int level>
struct VideoSetFace : VideoSet
{
    // The two interfaces share this signature, so a single override in a class with both as bases
    // would serve both and could not tell which was called. Each face overrides its own and passes
    // the call on under the name "Set2" or "Set3". The last parameter is left unwritten.
    STDMETHODIMP Control(DWORD id, void* pIn, DWORD inSize, void* pOut, DWORD outSize, DWORD*) override
    {
        return OnControl("Set" + std::to_string(level), id, pIn, inSize, pOut, outSize);
    }
    // Both faces declare this same function, so the one override in OutsideInterfaces completes
    // them both.
    virtual HRESULT OnControl(const std::string& face, DWORD id, void* pIn, DWORD inSize, void* pOut,
                              DWORD outSize) = 0;
};

// A filter inherits this next to its own filter base and asks QueryOutside from its
// QueryInterface. The methods that record return what Record returns, so the script determines the
// result that the caller sees. Where several of these interfaces declare the same method, one
// override answers for them all. IVideoRegulator9 also brings in the older regulator interfaces
// that QueryOutside hands out. The reference counting is left to the derived class.
class OutsideInterfaces : public IFileSourceFilter,
                          public IVXRegPath,
                          public INOX_HW_Acceleration,
                          public IDemuxPID2,
                          public IVXSeekingProperty,
                          public VideoSetFace<IVideoSet2, 2>,
                          public VideoSetFace<IVideoSet3, 3>,
                          public IVideoConfig,
                          public IVXVideoDecimationControl,
                          public IVXStereoMode,
                          public IVideoRegulator9,
                          public IRegulatorMemMgr,
                          public INOX_Color_Space,
                          public IVXRGLConfig,
                          public IVXVividhueTransform,
                          public IVXVHXConfig,
                          public IAuRsmplSetting
{
public:
    using Desc = const NOX_ColorSpaceDesc*;

    STDMETHODIMP Load(LPCOLESTR wszFile, const AM_MEDIA_TYPE*) override;
    // Like the other E_NOTIMPL methods here, this leaves its output parameters untouched, so a
    // caller must look at the result before reading them.
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

    STDMETHODIMP SetRegistryPathA(UINT64*, LPCSTR, DWORD, DWORD) override { return E_NOTIMPL; }
    // The one registry method that is recorded. It reads *pRoot, which therefore must not be null.
    STDMETHODIMP SetRegistryPath(UINT64* pRoot, LPCWSTR wszPath, DWORD dwLength, DWORD dwFlags) override;
    STDMETHODIMP GetRegistryPathA(UINT64*, char*, DWORD, DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetRegistryPath(UINT64*, wchar_t*, int, DWORD*, DWORD*) override { return E_NOTIMPL; }

    // Managers that are set are collected in a list, while GetDeviceManager answers from two
    // separate fields of the script. Setting one does not change what is given back.
    STDMETHODIMP SetDeviceManager(IUnknown* pManager) override;
    STDMETHODIMP GetDeviceManager(REFIID riid, void** ppv) override;

    STDMETHODIMP SetParam(DWORD id, void* pValue) override;
    STDMETHODIMP SetQuickSeek(DWORD value) override { return m_pScript->Record("QuickSeek", value); }
    STDMETHODIMP SetSeekingOption(DWORD value) override { return m_pScript->Record("SeekingOption", value); }

    // Receives the calls of both faces; the face name is the only thing that tells them apart in
    // the record.
    HRESULT OnControl(const std::string& face, DWORD id, void* pIn, DWORD inSize, void* pOut, DWORD outSize) override;
    // The mode passes through Hex, as the ids of SetParam and OnControl do, while most other
    // numbers are recorded as they are. An expected record has to follow that.
    STDMETHODIMP SetDecodeMode(DWORD mode) override { return m_pScript->Record("DecodeMode", Hex(mode)); }
    STDMETHODIMP EnableD3D11Output(BOOL bEnable) override { return m_pScript->Record("D3D11Output", bEnable); }
    STDMETHODIMP GetModes(DWORD list, DWORD* pCount, DWORD* pModes) override;
    // Records any list and mode without checking them against the script's modes, whereas GetModes
    // refuses a list other than 2.
    STDMETHODIMP SetMode(DWORD list, DWORD mode) override { return m_pScript->Record("Decimation", list, mode); }

    STDMETHODIMP SetLayout(DWORD layout) override { return m_pScript->Record("Layout", layout); }

    STDMETHODIMP SetOutputSize(DWORD cx, DWORD cy) override { return m_pScript->Record("OutputSize", cx, cy); }
    // The option's number is part of the recorded name, so the same value given to two options
    // still makes two different entries.
    STDMETHODIMP SetOption3(DWORD value) override { return m_pScript->Record("Option3", value); }
    STDMETHODIMP SetOption4(DWORD value) override { return m_pScript->Record("Option4", value); }
    STDMETHODIMP SetOption5(DWORD value) override { return m_pScript->Record("Option5", value); }
    STDMETHODIMP SetOption9(DWORD value) override { return m_pScript->Record("Option9", value); }
    STDMETHODIMP SetQuality(DWORD quality) override { return m_pScript->Record("Quality", quality); }
    STDMETHODIMP SetRotationOptions(DWORD a, DWORD b) override { return m_pScript->Record("RotationOptions", a, b); }
    STDMETHODIMP SetRotation(DWORD turns) override { return m_pScript->Record("Rotation", turns); }
    STDMETHODIMP SetScalingMode(DWORD mode) override { return m_pScript->Record("Scaling", mode); }
    // *pValue is both input and output: the caller's value is recorded, then overwritten with the
    // script's answer.
    STDMETHODIMP GetFullRangeSupport(DWORD mode, DWORD* pValue, DWORD* pSize) override;
    STDMETHODIMP SetMemMgr(INOXMemMgr* pMemMgr) override;
    STDMETHODIMP SetColorSpace(Desc p) override;
    // Reads through both pointers, so neither may be null, and changes nothing behind them.
    STDMETHODIMP SetValue(DWORD id, DWORD* pValue, DWORD* pSize) override;

    // Only the digits are kept for the input and output descriptions, while SetColorSpace also
    // stores p in the script.
    STDMETHODIMP SetInputColorSpace(Desc p) override { return m_pScript->Record("InputColor", ColorDigits(*p)); }
    STDMETHODIMP SetOutputColorSpace(Desc p) override { return m_pScript->Record("OutputColor", ColorDigits(*p)); }
    STDMETHODIMP GetValue(DWORD id, DWORD* pValue, DWORD* pSize) override;

    STDMETHODIMP SetOptions(DWORD a, DWORD b) override { return m_pScript->Record("Options", a, b); }

protected:
    // Moves the pointer into the member, so a derived constructor that moved its own argument here
    // must go on with m_pScript.
    explicit OutsideInterfaces(std::shared_ptr<OutsideScript> pScript) : m_pScript(std::move(pScript)) {}

    // False for an interface that is not one of these, or that the script lacks.
    bool QueryOutside(REFIID riid, void** ppv);

    // Shared with the test's side, so the record can still be read after the filter is gone, and
    // the filter can still record if it lives longer. The pointer is fixed, but the script behind
    // it changes with the calls.
    const std::shared_ptr<OutsideScript> m_pScript;

private:
    // The body is in the .cpp file, so only code there can instantiate it.
    template <class... Interfaces>
    bool QueryAmong(REFIID riid, void** ppv);
};
