// Cut pieces of ground decals kept for later frames (the static shadows of
// map objects): a doubly linked list of triangle fans of unlit vertices.
#pragma once

#include <cstdint>

#include "engine/pipeline/VertexBuffers.h"

struct GroundPiece {
    uint32_t vertex_count;
    float sort_key;
    UnlitVertex* vertices;
    UnlitVertex* second;  // a parallel array, when the creator keeps one
    GroundPiece* next;
    GroundPiece* previous;
};

class GroundPieceList {
public:
    GroundPieceList() = default;
    ~GroundPieceList() { Clear(); }
    GroundPieceList(const GroundPieceList&) = delete;
    GroundPieceList& operator=(const GroundPieceList&) = delete;

    // Frees every piece, and the arrays this list owns.
    void Clear();
    // Each returns the new piece, or null when it cannot be allocated (the
    // arrays then stay the caller's).
    GroundPiece* Append(uint32_t count, float key, UnlitVertex* vertices, UnlitVertex* second);
    // Before the first piece whose key is not smaller.
    GroundPiece* InsertSorted(uint32_t count, float key, UnlitVertex* vertices, UnlitVertex* second);
    // After the piece, or at the front for null.
    GroundPiece* InsertAfter(GroundPiece* after, uint32_t count, float key, UnlitVertex* vertices,
                             UnlitVertex* second);
    // Copies of the other list's pieces at the end; where this list owns its
    // arrays it takes copies of them too, so that none is freed twice.
    void AppendAll(const GroundPieceList& other);
    // Unlinks a piece of this list and frees it with its owned arrays.
    void Remove(GroundPiece* piece);
    // Every piece as a fan in world coordinates: culling off, clipping on,
    // World the identity meanwhile, culling Clockwise afterwards. The caller
    // binds the texture and blend states first.
    void Draw() const;

    GroundPiece* first = nullptr;
    GroundPiece* last = nullptr;
    int32_t count = 0;
    uint8_t owns_vertices = 0;
    uint8_t owns_second = 0;

private:
    GroundPiece* NewPiece(uint32_t count, float key, UnlitVertex* vertices, UnlitVertex* second);
    void Link(GroundPiece* piece, GroundPiece* after);
    void FreeArrays(GroundPiece* piece);
};
