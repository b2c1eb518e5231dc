// Vantorel's GPU information library, Gfxkit.dll.
#pragma once

#include <windows.h>

// Counts no references. Reserved<n> holds position n and is never called.
struct IGfxkitUtility
{
    virtual void STDMETHODCALLTYPE Reserved0() {}
    virtual void STDMETHODCALLTYPE Reserved1() {}
    virtual void STDMETHODCALLTYPE Reserved2() {}
    virtual void STDMETHODCALLTYPE Reserved3() {}
    virtual void STDMETHODCALLTYPE Reserved4() {}
    virtual void STDMETHODCALLTYPE Reserved5() {}
    virtual void STDMETHODCALLTYPE Reserved6() {}
    virtual void STDMETHODCALLTYPE Reserved7() {}
    virtual void STDMETHODCALLTYPE Reserved8() {}
    virtual void STDMETHODCALLTYPE Reserved9() {}
    virtual void STDMETHODCALLTYPE Reserved10() {}
    virtual void STDMETHODCALLTYPE Reserved11() {}
    virtual void STDMETHODCALLTYPE Reserved12() {}
    virtual void STDMETHODCALLTYPE Reserved13() {}
    virtual void STDMETHODCALLTYPE Reserved14() {}
    virtual void STDMETHODCALLTYPE Reserved15() {}
    virtual void STDMETHODCALLTYPE Reserved16() {}
    virtual void STDMETHODCALLTYPE Reserved17() {}
    virtual void STDMETHODCALLTYPE Reserved18() {}
    virtual HRESULT STDMETHODCALLTYPE QueryItem(UINT32 item, void* pValue, UINT32 size) = 0;

protected:
    ~IGfxkitUtility() = default;
};

// The library's entries GetGfxkit4 and ReleaseGfxkit4.
using GetGfxkit4Entry = IGfxkitUtility*(WINAPI*)(UINT32 reserved);
using ReleaseGfxkit4Entry = void(WINAPI*)(IGfxkitUtility* pUtility);
