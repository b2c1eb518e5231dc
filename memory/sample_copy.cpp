/*
 * Carries data and properties from one sample to another: bytes between CPU buffers, textures on
 * the GPU, or a bitmap from a CPU buffer into a texture. Sizes, formats and buffers are checked
 * before data moves. CopySampleProperties first transfers the whole property record where both
 * samples have one, then sets the single properties through IMediaSample, so it also works for
 * samples without the record.
 */
#include "memory/sample_copy.h"

#include "base/media_type.h"
#include "mem_obj_sample.h"
#include "memory/picture_copy.h"
#include "memory/texture_transfer.h"

#include <algorithm>
#include <cstring>

namespace
{

bool ReadRecord(IMediaSample2* pSample, AM_SAMPLE2_PROPERTIES& record)
{
    return pSample && SUCCEEDED(pSample->GetProperties(sizeof(record), reinterpret_cast<BYTE*>(&record)));
}

// The only way to the type-specific flags and the stream id.
void CopyPropertyRecord(IMediaSample2* pTarget, IMediaSample2* pSource)
{
    AM_SAMPLE2_PROPERTIES target = {};
    AM_SAMPLE2_PROPERTIES record = {};
    if (!ReadRecord(pTarget, target) || !ReadRecord(pSource, record))
        return;
    // The record also describes the buffer. These fields stay the target's own, so that it is not
    // told to use the source's memory; the rest, lActual included, comes from the source.
    record.cbData = target.cbData;
    record.pbBuffer = target.pbBuffer;
    record.cbBuffer = target.cbBuffer;
    (void)pTarget->SetProperties(sizeof(record), reinterpret_cast<const BYTE*>(&record));
}

HRESULT CopyTexture(IMediaSample* pTarget, IMediaSample* pSource, bool bAnySize)
{
    SampleSurface source;
    SampleSurface target;
    RETURN_IF_FAILED(GetSampleSurface(pSource, source));
    RETURN_IF_FAILED(GetSampleSurface(pTarget, target));

    // Direct3D reports nothing when it refuses a copy.
    const bool bSameSize = source.desc.Width == target.desc.Width && source.desc.Height == target.desc.Height;
    // Both textures must belong to one device, since a context can only copy between resources of
    // its own device.
    if (source.pDevice != target.pDevice || source.desc.Format != target.desc.Format || !(bSameSize || bAnySize))
        return E_FAIL;

    // A decoder's samples may be slices of one texture array.
    const D3D11_BOX common = {
        0, 0, 0, std::min(source.desc.Width, target.desc.Width), std::min(source.desc.Height, target.desc.Height), 1};
    // From 1920 by 1088 to 1920 by 1080, the box is 1920 by 1080, so it lies within both textures.
    target.pContext->CopySubresourceRegion(target.pTexture, target.subresource, 0, 0, 0, source.pTexture,
                                           source.subresource, &common);
    // The copy is only queued, and the call returns nothing, so S_OK does not mean that the GPU
    // has finished.
    return S_OK;
}

} // namespace

HRESULT CopySample(IMediaSample* pTarget, IMediaSample* pSource, BOOL bCopyProperties)
{
    if (!pTarget || !pSource)
        return E_INVALIDARG;
    const LONG length = pSource->GetActualDataLength();
    if (length < 0 || length > pTarget->GetSize())
        return VFW_E_BUFFER_OVERFLOW;

    // An empty source is copied without asking for pointers, so neither sample needs a buffer
    // then.
    if (length > 0)
    {
        BYTE* pTo = nullptr;
        BYTE* pFrom = nullptr;
        if (FAILED(pTarget->GetPointer(&pTo)) || FAILED(pSource->GetPointer(&pFrom)) || !pTo || !pFrom)
            return E_POINTER;
        std::memcpy(pTo, pFrom, length);
    }
    if (bCopyProperties)
        (void)CopySampleProperties(pTarget, pSource);
    return pTarget->SetActualDataLength(length);
}

HRESULT CopyTextureSample(IMediaSample* pTarget, IMediaSample* pSource, BOOL bCopyProperties)
{
    RETURN_IF_FAILED(CopyTexture(pTarget, pSource, false));
    return bCopyProperties ? CopySampleProperties(pTarget, pSource) : S_OK;
}

HRESULT CopyTexturePicture(IMediaSample* pTarget, IMediaSample* pSource)
{
    return CopyTexture(pTarget, pSource, true);
}

HRESULT CopySampleProperties(IMediaSample* pTarget, IMediaSample* pSource)
{
    // When either sample lacks IMediaSample2, this step does nothing and the setters below do the
    // work alone.
    CopyPropertyRecord(QueryAs<IMediaSample2>(pTarget), QueryAs<IMediaSample2>(pSource));

    REFERENCE_TIME tStart = 0;
    REFERENCE_TIME tStop = 0;
    // Null pointers clear the target's times, so a reused sample does not keep those of its last
    // use.
    const bool bHasTime = SUCCEEDED(pSource->GetTime(&tStart, &tStop));
    (void)pTarget->SetTime(bHasTime ? &tStart : nullptr, bHasTime ? &tStop : nullptr);
    const bool bHasMediaTime = SUCCEEDED(pSource->GetMediaTime(&tStart, &tStop));
    (void)pTarget->SetMediaTime(bHasMediaTime ? &tStart : nullptr, bHasMediaTime ? &tStop : nullptr);

    // Stays null when the source has no media type of its own, which clears the target's.
    MediaTypePtr pType;
    (void)pSource->GetMediaType(&pType);
    (void)pTarget->SetMediaType(pType);

    (void)pTarget->SetDiscontinuity(pSource->IsDiscontinuity() == S_OK);
    (void)pTarget->SetPreroll(pSource->IsPreroll() == S_OK);
    (void)pTarget->SetSyncPoint(pSource->IsSyncPoint() == S_OK);
    return S_OK;
}

BOOL IsSystemMemorySample(IMediaSample* pSample)
{
    const auto pCarrier = QueryAs<IMEDIASAMPLEForMEMOBJ>(pSample);
    INOXMemObj* const pObject = pCarrier ? pCarrier->GetMemObj() : nullptr;
    // A sample that carries no memory object counts as system memory.
    if (!pObject)
        return TRUE;
    const MemObjKind kind = pObject->GetType();
    return kind != MemObjKind::OtherGpuMemory && kind != MemObjKind::D3D11Texture;
}

HRESULT CopySampleToTexture(IMediaSample* pTarget, IMediaSample* pSource, BOOL bTopDown, UINT32, UINT32 height,
                            UINT32 stride)
{
    SampleSurface surface;
    RETURN_IF_FAILED(GetSampleSurface(pTarget, surface));

    // The width is unused, so a row is taken to be the whole stride, and CopyPicture later cuts it
    // to the mapped pitch. If the height is 1088 and the texture has 1080 rows, a top-down source
    // needs 1080 strides of data, but a bottom-up one needs all 1088, as its top row comes last.
    const PictureLayout source = {stride, std::min(height, surface.desc.Height), stride, height, !bTopDown};
    BYTE* pFrom = nullptr;
    RETURN_IF_FAILED(GetPictureData(pSource, source, &pFrom));
    return WriteSurface(surface, pFrom, source);
}
