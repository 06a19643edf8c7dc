/* The published filter plug-in interface as this host serves it: the filter
 * record, the callback suites and the module's resource table. Members keep
 * the published order; pointers are native. Plug-in modules include this
 * header and nothing else of the program, so it is plain C. */
#ifndef LUMARBO_PLUGIN_INTERFACE_H
#define LUMARBO_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Exact-width types keep a field the same size in host and module alike; long would take 8 bytes
   on 64-bit Linux and move the fields after it. */
typedef int16_t OSErr;
/* Four characters packed into 32 bits, the first in the highest byte when written as a number:
   "catg" is 0x63617467. */
typedef uint32_t OSType;
typedef uint32_t ResType;
/* A signed number with 16 fraction bits: 1.0 is 65536, and a resolution of 72 is 72 * 65536 =
   4718592. Convert when assigning, since a plain integer 72 would read as about 0.001. */
typedef int32_t Fixed;
/* One byte with more values than 0 and 1, so test it against zero rather than comparing it with 1. */
typedef unsigned char Boolean;
typedef char* Ptr;
/* A host handle: the address of a record whose first member is the data
 * pointer (so *handle is the data). */
typedef char** Handle;
/* As wide as a pointer, so an implementation can use an address as the ID without losing its upper
   half. */
typedef intptr_t BufferID;

/* The vertical value comes first: {10, 20} is 10 down and 20 across, the reverse of an x, y pair. */
typedef struct { int16_t v, h; } PIPoint;
/* The order is top, left, bottom, right, while RunRequest::rect in PluginProtocol.h has left, top,
   right, bottom, so the values must be assigned by name and not copied as a block. The 16-bit
   fields hold coordinates up to 32767. */
typedef struct { int16_t top, left, bottom, right; } PIRect;
typedef struct { int32_t top, left, bottom, right; } PIVRect;
typedef struct { uint16_t red, green, blue; } PIRGBColor;
typedef uint8_t PIFilterColor[4];

typedef struct {
    Fixed gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
} PIPlugInMonitor;

/* Neither this callback nor ProgressProc has a context argument, so an implementation must find
   the current run through state of its own. */
typedef Boolean (*TestAbortProc)(void);
typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef void (*HostProc)(int16_t selector, intptr_t* data);
typedef void (*ProcessEventProc)(void* event);
typedef OSErr (*AdvanceStateProc)(void);

/* The three steps are in bytes: a sample lies at baseAddr + row * rowBytes + column * colBytes +
   plane * planeBytes, counted from the top left of bounds. Interleaved 8-bit RGB has colBytes 3
   and planeBytes 1; separate planes have colBytes 1 and planeBytes the size of one plane. */
typedef struct {
    int32_t version;
    PIVRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
} PSPixelMap;
typedef OSErr (*DisplayPixelsProc)(const PSPixelMap* source, const PIVRect* srcRect, int32_t dstRow,
                                   int32_t dstCol, void* platformContext);

/* The record is passed by a non-const pointer, so results such as the converted components can
   come back in the same fields that held the input. */
typedef struct {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    Boolean resultGamutInfoValid;
    Boolean resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    void* selectorParameter;
} ColorServicesInfo;
typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

/* The return value is only the error code; the new buffer comes back through bufferID. An ID is
   not an address to read from: LockBufferProc gives that, and the ID is still needed for unlocking
   and freeing. */
typedef OSErr (*AllocateBufferProc)(int32_t size, BufferID* bufferID);
typedef Ptr (*LockBufferProc)(BufferID bufferID, Boolean moveHigh);
typedef void (*UnlockBufferProc)(BufferID bufferID);
typedef void (*FreeBufferProc)(BufferID bufferID);
typedef int32_t (*BufferSpaceProc)(void);
/* A module calls through these slots by position. Reordering the pointers, or inserting one
   between them, would make modules already built call the wrong function. */
typedef struct {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    AllocateBufferProc allocateProc;
    LockBufferProc lockProc;
    UnlockBufferProc unlockProc;
    FreeBufferProc freeProc;
    BufferSpaceProc spaceProc;
} BufferProcs;

typedef int16_t (*CountPIResourcesProc)(ResType type);
typedef Handle (*GetPIResourceProc)(ResType type, int16_t index);
typedef void (*DeletePIResourceProc)(ResType type, int16_t index);
typedef OSErr (*AddPIResourceProc)(ResType type, Handle data);
typedef struct {
    int16_t resourceProcsVersion;
    int16_t numResourceProcs;
    CountPIResourcesProc countProc;
    GetPIResourceProc getProc;
    DeletePIResourceProc deleteProc;
    AddPIResourceProc addProc;
} ResourceProcs;

typedef Handle (*NewPIHandleProc)(int32_t size);
typedef void (*DisposePIHandleProc)(Handle h);
typedef int32_t (*GetPIHandleSizeProc)(Handle h);
/* The data may move when it grows, while the handle stays the same because it is the address of
   the record holding the data pointer. A pointer taken from *h before the call must be read again
   after it. */
typedef OSErr (*SetPIHandleSizeProc)(Handle h, int32_t newSize);
typedef Ptr (*LockPIHandleProc)(Handle h, Boolean moveHigh);
typedef void (*UnlockPIHandleProc)(Handle h);
typedef void (*RecoverSpaceProc)(int32_t size);
typedef struct {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    NewPIHandleProc newProc;
    DisposePIHandleProc disposeProc;
    GetPIHandleSizeProc getSizeProc;
    SetPIHandleSizeProc setSizeProc;
    LockPIHandleProc lockProc;
    UnlockPIHandleProc unlockProc;
    RecoverSpaceProc recoverSpaceProc;
} HandleProcs;

/* Describes a single plane, hence a row and a column step but no plane step. */
typedef struct {
    void* data;
    PIRect bounds;
    int32_t rowBytes;
    int32_t colBytes;
} PSImagePlane;
typedef OSErr (*Interpolate1DProc)(PSImagePlane* source, PSImagePlane* destination, PIRect* area,
                                   Fixed* coords, int16_t method);
typedef OSErr (*Interpolate2DProc)(PSImagePlane* source, PSImagePlane* destination, PIRect* area,
                                   Fixed* coords, int16_t method);
typedef struct {
    int16_t imageServicesProcsVersion;
    int16_t numImageServicesProcs;
    Interpolate1DProc interpolate1DProc;
    Interpolate2DProc interpolate2DProc;
} ImageServicesProcs;

/* A property comes back either as a number through simpleProperty or as a block of data through
   complexProperty. SetPropertyProc takes the same pair by value. */
typedef OSErr (*GetPropertyProc)(OSType signature, OSType key, int32_t index, intptr_t* simpleProperty,
                                 Handle* complexProperty);
typedef OSErr (*SetPropertyProc)(OSType signature, OSType key, int32_t index, intptr_t simpleProperty,
                                 Handle complexProperty);
typedef struct {
    int16_t propertyProcsVersion;
    int16_t numPropertyProcs;
    GetPropertyProc getPropertyProc;
    SetPropertyProc setPropertyProc;
} PropertyProcs;

/* Host and module work on one shared instance, so the order and types of the fields are a binary
   contract. With 8-byte pointers the struct is larger than the 452-byte record image of
   PluginProtocol.h; moving between the two takes a field-by-field conversion, not a memcpy. */
typedef struct FilterRecord {
    int32_t serialNumber;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters;
    PIPoint imageSize;
    int16_t planes;
    PIRect filterRect;
    PIRGBColor background;
    PIRGBColor foreground;
    /* A signed 32-bit byte count, so larger amounts of memory have to be capped at 2147483647
       before they are stored here. */
    int32_t maxSpace;
    int32_t bufferSpace;
    PIRect inRect;
    /* Both ends of a plane range are included: 0 to 2 is three planes, 0 to 0 is one. */
    int16_t inLoPlane;
    int16_t inHiPlane;
    PIRect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    PIRect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    PIFilterColor backColor;
    PIFilterColor foreColor;
    OSType hostSig;
    HostProc hostProc;
    int16_t imageMode;
    Fixed imageHRes;
    Fixed imageVRes;
    PIPoint floatCoord;
    PIPoint wholeSize;
    PIPlugInMonitor monitor;
    void* platformData;
    /* The record holds only the addresses of the suites, so the tables must outlive the module's
       use of the record. */
    BufferProcs* bufferProcs;
    ResourceProcs* resourceProcs;
    ProcessEventProc processEvent;
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;
    Boolean supportsDummyChannels;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    /* Has the same signature as getPropertyProc in the property suite. The slot must stay even if
       nothing calls it, or the fields after it would move. */
    GetPropertyProc getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    char samplingSupport;
    char reservedByte;
    Fixed inputRate;
    Fixed maskRate;
    ColorServicesProc colorServices;
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;
    int16_t absLayerPlanes;
    int16_t absTransparencyMask;
    int16_t absLayerMasks;
    int16_t absInvertedLayerMasks;
    int16_t absNonLayerPlanes;
    int16_t inPreDummyPlanes;
    int16_t inPostDummyPlanes;
    int16_t outPreDummyPlanes;
    int16_t outPostDummyPlanes;
    /* Together with inRowBytes these locate an input sample: inData + row * inRowBytes + column *
       inColumnBytes + plane * inPlaneBytes, with row, column and plane counted from the start of
       the supplied area. */
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    ImageServicesProcs* imageServicesProcs;
    PropertyProcs* propertyProcs;
    int16_t inTileHeight, inTileWidth;
    PIPoint inTileOrigin;
    int16_t absTileHeight, absTileWidth;
    PIPoint absTileOrigin;
    int16_t outTileHeight, outTileWidth;
    PIPoint outTileOrigin;
    int16_t maskTileHeight, maskTileWidth;
    PIPoint maskTileOrigin;
    void* descriptorParameters;
    void* errorString;
    void* channelPortProcs;
    void* documentInfo;
    void* sSPBasic;
    void* plugInRef;
    int32_t depth;
    /* A handle, so the profile bytes are one indirection further than with a plain pointer; their
       count is in iCCprofileSize. */
    Handle iCCprofileData;
    int32_t iCCprofileSize;
    int32_t canUseICCProfiles;
    char reserved[56];
} FilterRecord;

/* The numbers follow the order of a run. Continue may be called repeatedly between start and
   finish, once for each further piece of the picture. */
enum {
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5
};

/* A filter's entry point. */
typedef void (*PluginEntryProc)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

/* A module has no resource section: it exports this table, ended by a row
 * whose type is null. Types are "PiPL", "PIMI" or "_8BFM". */
typedef struct {
    /* Loops over the table stop on a null here, so it must be tested before the text is compared.
       The last row needs nothing else filled in. */
    const char* type;
    /* Links rows of different types: a "PIMI" row and the "_8BFM" row with its name carry the same
       id. */
    int id;
    const unsigned char* bytes;
    size_t size;
} PluginResourceRow;
/* Exported as: extern const PluginResourceRow PluginResources[]; */

#ifdef __cplusplus
}
#endif

#endif
