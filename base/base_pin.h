#pragma once

#include "base/base_filter.h"
#include "base/media_type.h"

// Connection and type negotiation. A pin is owned by its filter and shares the filter's reference count.
class CBasePin : public CUnknown, public IPin, public IQualityControl
{
public:
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) NonDelegatingAddRef() override { return m_filter.AddRef(); }
    STDMETHODIMP_(ULONG) NonDelegatingRelease() override { return m_filter.Release(); }

    // With a partial type or none, the other pin's types are tried before this pin's own.
    STDMETHODIMP Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** ppPin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* pDirection) override;
    STDMETHODIMP QueryId(LPWSTR* pwszId) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double rate) override;

    // No pin built on this class sends quality messages, so there is no use for a sink.
    STDMETHODIMP Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }
    STDMETHODIMP SetSink(IQualityControl*) override { return S_OK; }

    // The filter calls these on its connected pins, under its state lock.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    // S_OK when the type is acceptable.
    virtual HRESULT CheckMediaType(const CMediaType* pType) = 0;

    // The preferred types by position; anything but S_OK ends the list.
    virtual HRESULT GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }
    virtual LONG GetMediaTypeVersion() { return m_typeVersion; }
    void IncrementTypeVersion() { ++m_typeVersion; }

    // Keeps the type as the connection's.
    virtual HRESULT SetMediaType(const CMediaType* pType);

    // These may be called on any thread.
    const std::wstring& Name() const { return m_name; }
    bool IsConnected() const { return GetConnected() != nullptr; }
    CComPtr<IPin> GetConnected() const;
    CMediaType CurrentMediaType() const;

    struct Segment
    {
        REFERENCE_TIME tStart = 0;
        REFERENCE_TIME tStop = MAXLONGLONG;
        double rate = 1;
    };
    Segment CurrentSegment() const;

protected:
    // The lock is the filter's state lock. It guards connecting and disconnecting.
    CBasePin(CBaseFilter& filter, CCritSec& stateLock, LPCWSTR wszName, PIN_DIRECTION direction);

    // A connection runs CheckConnect, CheckMediaType, SetMediaType and CompleteConnect. BreakConnect undoes them,
    // wherever they stopped.
    virtual HRESULT CheckConnect(IPin* pOther);
    virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
    virtual HRESULT BreakConnect() { return S_OK; }

    // Ends this side of the connection, whatever the filter's state.
    HRESULT DropConnection();

    CBaseFilter& m_filter;
    CCritSec& m_stateLock;

private:
    HRESULT CheckMayConnect() const;
    HRESULT TryTypesOf(IPin* pProposer, IPin* pReceivePin, const AM_MEDIA_TYPE& pattern);
    HRESULT AttemptConnection(IPin* pOther, const CMediaType& type);
    HRESULT Establish(IPin* pOther, const CMediaType& type);

    const std::wstring m_name;
    const PIN_DIRECTION m_direction;
    std::atomic<LONG> m_typeVersion = 1;

    // Guards the fields below. Streaming threads may ask for them during a state change, so it is not the state lock.
    mutable CCritSec m_connectionLock;
    CComPtr<IPin> m_pConnected;
    CMediaType m_type;
    Segment m_segment;
};
