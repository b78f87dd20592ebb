/* Instrument driver of the 48-channel digital I/O function card.
 * Declarations written for this project.  Every call but vk7248_init takes the
 * session first and returns a status: 0 success, negative error, positive
 * warning.
 */
#ifndef SFP_VK7248_H
#define SFP_VK7248_H

#include "visa.h"

#ifdef __cplusplus
extern "C" {
#endif

#define vk7248_8BIT_GROUP1 1
#define vk7248_GROUP_COUNT 6

#define vk7248_ERROR_MESSAGE_BUFLEN 1024
#define vk7248_DRIVER_REVISION_BUFLEN 64
#define vk7248_INSTR_REVISION_BUFLEN 16
#define vk7248_SUBTYPE_BUFLEN 8

/* Acquisition and generation states (vk7248_checkAsyncIO). */
#define vk7248_STATE_IDLE 1
#define vk7248_STATE_ARMED 2
#define vk7248_STATE_PRE_TRIG 3
#define vk7248_STATE_POST_TRIG 4
#define vk7248_STATE_END 5

/* Clock sources: 1 internal, 2 motherboard, 3..10 channel 1..8. */
#define vk7248_CLK_INTERNAL 1
#define vk7248_CLK_MOTHERBOARD 2
#define vk7248_CLK_CHANNEL1 3
#define vk7248_CLK_LAST 10

/* Internal scan clock range, scans per second. */
#define vk7248_SCAN_RATE_MIN 1.0
#define vk7248_SCAN_RATE_MAX 833334.0

/* Driver-specific statuses. */
#define vk7248_ERROR_BASE ((ViStatus)0xBFFC0800)
#define vk7248_ERROR_NOT_A_CARD (vk7248_ERROR_BASE + 1)  /* position empty */
#define vk7248_ERROR_WRONG_MODEL (vk7248_ERROR_BASE + 2) /* card of another model */
#define vk7248_ERROR_CARD_IN_USE (vk7248_ERROR_BASE + 3) /* open in another session */
#define vk7248_ERROR_INVALID_SESSION (vk7248_ERROR_BASE + 4)
#define vk7248_ERROR_INVALID_GROUP (vk7248_ERROR_BASE + 5)
#define vk7248_ERROR_GROUP_NOT_OUTPUT (vk7248_ERROR_BASE + 6)
#define vk7248_ERROR_INVALID_DIRECTION (vk7248_ERROR_BASE + 7)
#define vk7248_ERROR_INVALID_CLOCK (vk7248_ERROR_BASE + 8)
#define vk7248_ERROR_INVALID_RATE (vk7248_ERROR_BASE + 9)
#define vk7248_ERROR_INVALID_SCANS (vk7248_ERROR_BASE + 10)
#define vk7248_ERROR_RUN_ACTIVE (vk7248_ERROR_BASE + 11)
#define vk7248_ERROR_NO_RUN (vk7248_ERROR_BASE + 12)
#define vk7248_ERROR_FIFO_TIMEOUT (vk7248_ERROR_BASE + 13)
#define vk7248_ERROR_NULL_POINTER (vk7248_ERROR_BASE + 14)
#define vk7248_ERROR_INVALID_FC (vk7248_ERROR_BASE + 15)
#define vk7248_ERROR_INVALID_PARAMETER (vk7248_ERROR_BASE + 16)
#define vk7248_ERROR_NOT_A_CARRIER (vk7248_ERROR_BASE + 17) /* resource holds no cards */
#define vk7248_WARN_BASE ((ViStatus)0x3FFC0800)
#define vk7248_WARN_NSUP_ID_QUERY (vk7248_WARN_BASE + 1)

ViStatus vk7248_init(ViConstRsrc resourceName, ViUInt16 fcNumber, ViUInt16 idQuery, ViUInt16 reset,
                     ViSession *vi);
ViStatus vk7248_close(ViSession vi);
ViStatus vk7248_reset(ViSession vi);
ViStatus vk7248_error_message(ViSession vi, ViStatus status,
                              ViChar message[vk7248_ERROR_MESSAGE_BUFLEN]);
ViStatus vk7248_revision_query(ViSession vi, ViChar driverRevision[vk7248_DRIVER_REVISION_BUFLEN],
                               ViChar instrRevision[vk7248_INSTR_REVISION_BUFLEN]);
ViStatus vk7248_readSerialNo(ViSession vi, ViUInt32 *serialNumber,
                             ViChar subtype[vk7248_SUBTYPE_BUFLEN]);
/* FIFO size in 16-bit words. */
ViStatus vk7248_getFifoSize(ViSession vi, ViInt16 *fifoSize);
ViStatus vk7248_getGroupsDirection(ViSession vi, ViInt16 *group1, ViInt16 *group2, ViInt16 *group3,
                                   ViInt16 *group4, ViInt16 *group5, ViInt16 *group6);
ViStatus vk7248_setGroupsDirection(ViSession vi, ViInt16 group1, ViInt16 group2, ViInt16 group3,
                                   ViInt16 group4, ViInt16 group5, ViInt16 group6);
ViStatus vk7248_readGroup(ViSession vi, ViUInt16 group, ViInt16 *value);
ViStatus vk7248_writeGroup(ViSession vi, ViUInt16 group, ViInt16 value);
/* groups: bit i selects group i+1; scanRate in scans per second. */
ViStatus vk7248_startPatternAcq(ViSession vi, ViInt16 groups, ViUInt16 clockSource,
                                ViReal64 scanRate);
/* buffer: scans x (groups in the mask) words, scan-major, groups ascending. */
ViStatus vk7248_startPatternGen(ViSession vi, ViUInt16 groupMask, ViUInt16 clockSource,
                                ViReal64 scanRate, ViInt32 scans, const ViUInt16 *buffer);
/* fifoState: 0 empty, then 1..4 by quarters of the FIFO.  Either out pointer
 * after state may be null. */
ViStatus vk7248_checkAsyncIO(ViSession vi, ViInt16 *state, ViInt16 *fifoState, ViInt32 *scans);
/* Delivers at most scansWanted scans; the buffer must hold scansWanted x
 * (groups of the run) words.  mode 1 reads what has been acquired. */
ViStatus vk7248_readAsyncIO(ViSession vi, ViInt32 scansWanted, ViInt16 mode, ViInt32 *scansRead,
                            ViUInt16 *buffer);
/* Appends scans to the generation FIFO; all or nothing. scansWritten may be null. */
ViStatus vk7248_writeAsyncIO(ViSession vi, ViInt32 scans, ViInt32 *scansWritten,
                             const ViUInt16 *buffer);
ViStatus vk7248_stopAsyncIO(ViSession vi, ViInt16 mode);

#ifdef __cplusplus
}
#endif

#endif
