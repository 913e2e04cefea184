// Direct3D 7: the object reached from DirectDraw, its devices and vertex
// buffers. All three device types are the same OpenGL device; only the
// transform-and-light one reports D3DDEVCAPS_HWTRANSFORMANDLIGHT, and it is
// absent with KORVALE_NO_TNL=1.
#pragma once

#include "platform/com.h"
#include "platform/ddraw.h"
#include "platform/windows_types.h"

// Declares the slice of Direct3D 7 that callers compile against: result codes, capability bits,
// state numbers, plain structures passed by pointer, and abstract interfaces without any bodies.
// Control starts at IDirect3D7, which lists device types and makes a device on a DirectDraw
// surface as well as vertex buffers. The device is a state machine: transforms, lights, render
// states, textures and stage states stay set until changed, and each draw call uses what is set at
// that moment. Drawing belongs between BeginScene and EndScene.
typedef float D3DVALUE;
// Alpha sits in the top byte, then red, green and blue: 0xFF0000FF is opaque blue.
typedef DWORD D3DCOLOR;  // ARGB

extern const IID IID_IDirect3D7;
extern const IID IID_IDirect3DRGBDevice;
extern const IID IID_IDirect3DHALDevice;
extern const IID IID_IDirect3DTnLHalDevice;

constexpr HRESULT D3DENUMRET_CANCEL = DDENUMRET_CANCEL;
constexpr HRESULT D3DENUMRET_OK = DDENUMRET_OK;

// --- Results of the device and its vertex buffers ---
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDirectDrawResult(2064);
// An optimized buffer can no longer be locked, so its contents must be final before Optimize.
constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = MakeDirectDrawResult(2160);
constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = MakeDirectDrawResult(2161);
constexpr HRESULT D3DERR_VERTEXBUFFERUNLOCKFAILED = MakeDirectDrawResult(2162);
constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = MakeDirectDrawResult(2070);
constexpr HRESULT D3DERR_STENCILBUFFER_NOTPRESENT = MakeDirectDrawResult(2071);
// The two scene errors guard the pairing: a second BeginScene before EndScene gives this one, an
// EndScene without a BeginScene the next.
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDirectDrawResult(2080);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDirectDrawResult(2081);

// --- Capabilities ---
constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x00080000;

constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x00000010;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x00000080;
constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x00000100;
// A bit of dwRasterCaps; test it before setting D3DRENDERSTATE_ZENABLE to D3DZB_USEW.
constexpr DWORD D3DPRASTERCAPS_WBUFFER = 0x00040000;
constexpr DWORD D3DPRASTERCAPS_WFOG = 0x00100000;

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
    DWORD dwStippleWidth;
    DWORD dwStippleHeight;
};

// Unlike D3DPRIMCAPS and D3DVERTEXBUFFERDESC this structure carries no dwSize, so nothing at run
// time can reveal a caller built with a different layout.
struct D3DDEVICEDESC7 {
    DWORD dwDevCaps;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwDeviceRenderBitDepth;  // DDBD_ flags
    DWORD dwDeviceZBufferBitDepth;  // DDBD_ flags
    DWORD dwMinTextureWidth;
    DWORD dwMinTextureHeight;
    DWORD dwMaxTextureWidth;
    DWORD dwMaxTextureHeight;
    DWORD dwMaxTextureRepeat;
    DWORD dwMaxTextureAspectRatio;
    DWORD dwMaxAnisotropy;
    // The guard band is the screen area beyond the viewport in which the rasterizer clips by
    // itself, so triangles inside it need no geometric clipping.
    D3DVALUE dvGuardBandLeft;
    D3DVALUE dvGuardBandTop;
    D3DVALUE dvGuardBandRight;
    D3DVALUE dvGuardBandBottom;
    D3DVALUE dvExtentsAdjust;
    DWORD dwStencilCaps;
    // The low 16 bits hold the number of texture coordinate sets a vertex may carry; the bits
    // above are flags.
    DWORD dwFVFCaps;
    DWORD dwTextureOpCaps;
    // Stages and textures are separate limits: a device may offer more blend stages than textures
    // bound at once, so multitexture code has to check both.
    WORD wMaxTextureBlendStages;
    WORD wMaxSimultaneousTextures;
    DWORD dwMaxActiveLights;
    D3DVALUE dvMaxVertexW;
    // Names the device type, in the form CreateDevice takes as its first argument.
    GUID deviceGUID;
    WORD wMaxUserClipPlanes;
    WORD wMaxVertexBlendMatrices;
    DWORD dwVertexProcessingCaps;
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwReserved3;
    DWORD dwReserved4;
};

// --- Render states (the values the engine sets) ---
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_LASTPIXEL = 16,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    // Compared with the pixel's alpha through D3DRENDERSTATE_ALPHAFUNC, on a scale of 0 to 255.
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    // Fog start, end and density are floats travelling in a DWORD: pass the bit pattern, not a
    // converted number. 1.0f goes in as 0x3F800000; a plain cast would pass 1, which reads back as
    // almost zero.
    D3DRENDERSTATE_FOGSTART = 36,
    D3DRENDERSTATE_FOGEND = 37,
    D3DRENDERSTATE_FOGDENSITY = 38,
    D3DRENDERSTATE_EDGEANTIALIAS = 40,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_TEXTUREFACTOR = 60,
    D3DRENDERSTATE_CLIPPING = 136,
    D3DRENDERSTATE_LIGHTING = 137,
    D3DRENDERSTATE_AMBIENT = 139,
    D3DRENDERSTATE_FOGVERTEXMODE = 140,
    // The four material source states below count only while this is on; otherwise lighting takes
    // its colours from the material.
    D3DRENDERSTATE_COLORVERTEX = 141,
    D3DRENDERSTATE_LOCALVIEWER = 142,
    // Needed when the world matrix scales, since normals that are no longer of unit length light
    // the surface too brightly or too darkly.
    D3DRENDERSTATE_NORMALIZENORMALS = 143,
    D3DRENDERSTATE_DIFFUSEMATERIALSOURCE = 145,
    D3DRENDERSTATE_SPECULARMATERIALSOURCE = 146,
    D3DRENDERSTATE_AMBIENTMATERIALSOURCE = 147,
    D3DRENDERSTATE_EMISSIVEMATERIALSOURCE = 148,
};

enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };

// Shared by the depth and alpha tests, with the new pixel's value on the left: LESS passes when
// the new depth is below the stored one, or the alpha below the reference.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The result is source times source factor plus destination times destination factor. With
// SRCALPHA and INVSRCALPHA, an alpha of 0.25 gives a quarter of the new colour and three quarters
// of the old.
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};

// Names the winding that is thrown away, as seen on screen. NONE is 1, so a zeroed value is not a
// valid mode.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
// LINEAR uses the start and end states, the two exponential modes the density. Linear visibility
// is (end - d) / (end - start): from 100 to 300, a distance of 150 keeps 0.75 of the pixel's
// colour.
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };

// --- Texture stages ---
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    // Sets both directions at once, overwriting ADDRESSU and ADDRESSV.
    D3DTSS_ADDRESS = 12,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};

// As a stage's colour operation this ends the cascade: that stage and the ones after it are
// skipped.
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;

// Separates the source from the modifier bits: 0x12 is the complement of the texture colour, and
// 0x12 & 0x0F gives 0x02, D3DTA_TEXTURE.
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_DIFFUSE = 0x00;
// The result of the previous stage; in stage 0, which has none, it is the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x01;
constexpr DWORD D3DTA_TEXTURE = 0x02;
constexpr DWORD D3DTA_TFACTOR = 0x03;
constexpr DWORD D3DTA_SPECULAR = 0x04;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// Goes in the high half of D3DTSS_TEXCOORDINDEX, with the coordinate set number in the low half,
// and makes the device generate coordinates instead of reading them from the vertex.
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x00010000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x00020000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x00030000;

constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000000;

constexpr DWORD D3DTTFF_DISABLE = 0;
constexpr DWORD D3DTTFF_COUNT1 = 1;
constexpr DWORD D3DTTFF_COUNT2 = 2;
constexpr DWORD D3DTTFF_COUNT3 = 3;
constexpr DWORD D3DTTFF_COUNT4 = 4;
// Added to a count; the last counted coordinate then divides the others. COUNT3 with PROJECTED is
// 259 and divides the first two by the third.
constexpr DWORD D3DTTFF_PROJECTED = 256;

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};

// Magnify, minify and mip filters each have their own numbering and must not be mixed: anisotropic
// is 5 here but 3 for minifying, and linear is 2 in both but 3 for mip levels.
constexpr DWORD D3DTFG_POINT = 1;
constexpr DWORD D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFG_ANISOTROPIC = 5;
constexpr DWORD D3DTFN_POINT = 1;
constexpr DWORD D3DTFN_LINEAR = 2;
constexpr DWORD D3DTFN_ANISOTROPIC = 3;
constexpr DWORD D3DTFP_NONE = 1;
constexpr DWORD D3DTFP_POINT = 2;
constexpr DWORD D3DTFP_LINEAR = 3;

// --- Transforms, scenes and primitives ---
struct D3DMATRIX {
    // Vectors are rows multiplied from the left, so a translation sits in _41, _42 and _43.
    D3DVALUE _11, _12, _13, _14;
    D3DVALUE _21, _22, _23, _24;
    D3DVALUE _31, _32, _33, _34;
    D3DVALUE _41, _42, _43, _44;
};

enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3,
    D3DTRANSFORMSTATE_TEXTURE0 = 16,
};

struct D3DVIEWPORT7 {
    DWORD dwX;
    DWORD dwY;
    DWORD dwWidth;
    DWORD dwHeight;
    D3DVALUE dvMinZ;
    D3DVALUE dvMaxZ;
};

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;
constexpr DWORD D3DCLEAR_STENCIL = 4;

struct D3DCOLORVALUE {
    D3DVALUE r;
    D3DVALUE g;
    D3DVALUE b;
    D3DVALUE a;
};

struct D3DVECTOR {
    D3DVALUE x;
    D3DVALUE y;
    D3DVALUE z;
};

struct D3DMATERIAL7 {
    D3DCOLORVALUE diffuse;
    D3DCOLORVALUE ambient;
    D3DCOLORVALUE specular;
    D3DCOLORVALUE emissive;
    D3DVALUE power;
};

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// The type decides which fields matter: a directional light ignores position, range and
// attenuation, and only a spot uses falloff, theta (inner cone) and phi (outer cone). Attenuation
// is 1 / (a0 + a1*d + a2*d*d): with 1, 0.5 and 0, a distance of 2 halves the light.
struct D3DLIGHT7 {
    D3DLIGHTTYPE dltType;
    D3DCOLORVALUE dcvDiffuse;
    D3DCOLORVALUE dcvSpecular;
    D3DCOLORVALUE dcvAmbient;
    D3DVECTOR dvPosition;
    D3DVECTOR dvDirection;
    D3DVALUE dvRange;
    D3DVALUE dvFalloff;
    D3DVALUE dvAttenuation0;
    D3DVALUE dvAttenuation1;
    D3DVALUE dvAttenuation2;
    D3DVALUE dvTheta;
    D3DVALUE dvPhi;
};

// Twelve vertices make 4 triangles as a list but 10 as a strip or fan. In a strip every second
// triangle has its winding reversed, which culling takes into account.
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// --- Flexible vertex formats and vertex buffers ---
constexpr DWORD D3DFVF_XYZ = 0x002;
// Marks positions already in screen space with reciprocal w, so the device neither transforms nor
// lights them. It replaces D3DFVF_XYZ and is not combined with it.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_RESERVED1 = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
// The three ready-made formats are each 32 bytes: here 12 for position, 12 for normal and 8 for
// one texture coordinate pair.
constexpr DWORD D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD D3DFVF_LVERTEX = D3DFVF_XYZ | D3DFVF_RESERVED1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

constexpr DWORD D3DVBCAPS_DONOTCLIP = 0x00000001;
constexpr DWORD D3DVBCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD D3DVBCAPS_WRITEONLY = 0x00010000;
// ProcessVertices needs this bit in every call; clipping, extents and lighting are extras added to
// it.
constexpr DWORD D3DVOP_TRANSFORM = 0x00000001;
constexpr DWORD D3DVOP_CLIP = 0x00000004;
constexpr DWORD D3DVOP_EXTENTS = 0x00000008;
constexpr DWORD D3DVOP_LIGHT = 0x00000400;
constexpr DWORD D3DPV_DONOTCOPYDATA = 0x00000001;

struct D3DVERTEXBUFFERDESC {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwFVF;
    DWORD dwNumVertices;
};

// --- Interfaces ---
class IDirect3DDevice7;

class IDirect3DVertexBuffer7 : public IUnknown {
public:
    // The pointer is good only until Unlock, and the buffer must be unlocked before it is drawn
    // from.
    virtual HRESULT Lock(DWORD flags, LPVOID* data, DWORD* size) = 0;
    virtual HRESULT Unlock() = 0;
    // Called on the destination: reads count vertices from source at source_index and writes them
    // here from dest_index, using the transforms, lights and viewport currently set on device.
    virtual HRESULT ProcessVertices(DWORD operations, DWORD dest_index, DWORD count,
                                    IDirect3DVertexBuffer7* source, DWORD source_index, IDirect3DDevice7* device,
                                    DWORD flags) = 0;
    virtual HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) = 0;
};
typedef IDirect3DVertexBuffer7* LPDIRECT3DVERTEXBUFFER7;

typedef HRESULT (*LPD3DENUMPIXELFORMATSCALLBACK)(DDPIXELFORMAT* format, LPVOID context);
typedef HRESULT (*LPD3DENUMDEVICESCALLBACK7)(LPSTR description, LPSTR name, D3DDEVICEDESC7* desc,
                                            LPVOID context);

class IDirect3DDevice7 : public IUnknown {
public:
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // A surface made with DDSCAPS_3DDEVICE; the viewport becomes all of it.
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) = 0;
    // A count of 0 clears the whole viewport; otherwise the rectangles are clipped to it. The
    // flags choose which of color, z and stencil are used.
    virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                          DWORD stencil) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT SetMaterial(D3DMATERIAL7* material) = 0;
    virtual HRESULT SetLight(DWORD index, D3DLIGHT7* light) = 0;
    // SetLight only stores the properties; the light contributes once it is enabled here.
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    // The stride is not passed: it follows from vertex_format, so the caller's vertex structure
    // must match that format byte for byte.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices, DWORD vertex_count,
                                  DWORD flags) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices,
                                         DWORD vertex_count, WORD* indices, DWORD index_count, DWORD flags) = 0;
    // Indices count from start_vertex, not from the start of the buffer: with start_vertex 100,
    // index 3 fetches vertex 103. Being 16-bit, they reach at most 65536 vertices from there.
    virtual HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer,
                                           DWORD start_vertex, DWORD vertex_count, WORD* indices,
                                           DWORD index_count, DWORD flags) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    // Judges the texture stage setup in force at the call, so set the stages and textures first.
    virtual HRESULT ValidateDevice(DWORD* passes) = 0;
};
typedef IDirect3DDevice7* LPDIRECT3DDEVICE7;

class IDirect3D7 : public IUnknown {
public:
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) = 0;
    // A depth buffer, if wanted, should be attached to the surface before this call;
    // EnumZBufferFormats lists the formats that suit the device type.
    virtual HRESULT CreateDevice(REFCLSID device_type, IDirectDrawSurface7* surface, IDirect3DDevice7** out) = 0;
    virtual HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD flags) = 0;
    virtual HRESULT EnumZBufferFormats(REFCLSID device_type, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                       LPVOID context) = 0;
    virtual HRESULT EvictManagedTextures() = 0;
};
typedef IDirect3D7* LPDIRECT3D7;
