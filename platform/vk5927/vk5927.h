/* The maker's common instrument library: revision text, carrier attach and
 * release, and status texts.  Declarations written for this project; the
 * record layouts are fixed (the panel reads them at these offsets).
 */
#ifndef SFP_VK5927_H
#define SFP_VK5927_H

#include "visa.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VK5927_REVISION_BUFLEN 40
#define VK5927_STATUS_BUFLEN 1024
/* Capacity of the information block's card table. */
#define VK5927_MAX_POSITIONS 64
#define VK5927_CARD_ID_REGISTER 252

/* Statuses of this library (VISA statuses pass through unchanged). */
#define VK5927_ERROR_BASE ((ViStatus)0xBFFC0900)
#define VK5927_ERROR_NOT_A_CARRIER (VK5927_ERROR_BASE + 1)    /* instrument is no carrier */
#define VK5927_ERROR_ATTACH_FAILED (VK5927_ERROR_BASE + 2)    /* carrier did not answer */
#define VK5927_ERROR_INVALID_CONTEXT (VK5927_ERROR_BASE + 3)  /* context fields wrong */
#define VK5927_ERROR_INVALID_HANDLE (VK5927_ERROR_BASE + 4)   /* not an attached carrier */
#define VK5927_ERROR_INVALID_POSITION (VK5927_ERROR_BASE + 5) /* no such card position */
#define VK5927_ERROR_EMPTY_POSITION (VK5927_ERROR_BASE + 6)   /* no card in the position */
#define VK5927_ERROR_INVALID_REGISTER (VK5927_ERROR_BASE + 7) /* register offset */
#define VK5927_ERROR_NULL_POINTER (VK5927_ERROR_BASE + 8)

/* Carrier context handed to the attach: 24 bytes. */
typedef struct vk5927_carrierContext {
    void *handle;        /* 0: out, the carrier record */
    ViInt16 reserved8;   /* 8: 0 */
    ViUInt32 rmSession;  /* 12: resource-manager session */
    ViUInt32 reserved16; /* 16: 0 */
    ViInt16 reserved20;  /* 20: 0 */
} vk5927_carrierContext;

/* Carrier information block. */
typedef struct vk5927_carrierInfo {
    ViUInt8 reserved[256];
    ViUInt32 positionCount;                /* 256 */
    ViUInt16 carrierModel;                 /* 260 */
    ViUInt16 cardId[VK5927_MAX_POSITIONS]; /* 262: raw identifier per position, 0 if empty */
} vk5927_carrierInfo;

/* Entry 4 of interface table 1: reads a 16-bit card register. */
typedef ViStatus (*vk5927_readRegister_t)(void *handle, ViInt16 position, ViInt16 offset,
                                          ViUInt16 *value);

/* An interface table: a row of operations; only entry 4 of table 1 is used. */
typedef struct vk5927_interfaceTable {
    void (*entry[4])(void);
    vk5927_readRegister_t readRegister; /* entry 4 */
    void (*reserved[3])(void);
} vk5927_interfaceTable;

/* Interface lookup: (handle, index, 1) -> table or null. */
typedef const vk5927_interfaceTable *(*vk5927_interfaceLookup_t)(void *handle, ViInt32 index,
                                                                 ViInt32 version);

/* What the context's handle points to. */
typedef struct vk5927_carrierRecord {
    const vk5927_carrierInfo *info;  /* 0 */
    void *reserved[7];               /* 8 */
    vk5927_interfaceLookup_t lookup; /* 64 */
} vk5927_carrierRecord;

#ifdef __cplusplus
static_assert(sizeof(vk5927_carrierContext) == 24, "carrier context is 24 bytes");
static_assert(offsetof(vk5927_carrierContext, reserved8) == 8, "offset 8");
static_assert(offsetof(vk5927_carrierContext, rmSession) == 12, "offset 12");
static_assert(offsetof(vk5927_carrierContext, reserved16) == 16, "offset 16");
static_assert(offsetof(vk5927_carrierContext, reserved20) == 20, "offset 20");
static_assert(offsetof(vk5927_carrierInfo, positionCount) == 256, "offset 256");
static_assert(offsetof(vk5927_carrierInfo, carrierModel) == 260, "offset 260");
static_assert(offsetof(vk5927_carrierInfo, cardId) == 262, "offset 262");
static_assert(offsetof(vk5927_carrierRecord, lookup) == 64, "offset 64");
static_assert(offsetof(vk5927_interfaceTable, readRegister) == 4 * sizeof(void *), "entry 4");
#endif

/* 1: library revision text into a 40-byte buffer. */
ViStatus vk5927_revisionQuery(ViChar revision[VK5927_REVISION_BUFLEN]);
/* 2: attaches the carrier behind an open VISA instrument session. */
ViStatus vk5927_attachCarrier(ViSession instrument, vk5927_carrierContext *context);
/* 3: releases what the attach handed out. */
ViStatus vk5927_releaseCarrier(vk5927_carrierContext *context);
/* 6: description of any status of this library, VISA or the card drivers. */
ViStatus vk5927_statusText(ViStatus status, ViChar text[VK5927_STATUS_BUFLEN]);

#ifdef __cplusplus
}
#endif

#endif
