/* VISA resource-manager interface as the panel uses it.
 *
 * Declarations written for this project from the published VISA standard: the
 * types, the status and attribute numbers and the six calls that discovery and
 * the frame make.  A real VISA installation's library of the same name can take
 * the place of ours.
 */
#ifndef SFP_VISA_H
#define SFP_VISA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ViStatus;
typedef uint32_t ViUInt32;
typedef int32_t ViInt32;
typedef uint16_t ViUInt16;
typedef int16_t ViInt16;
typedef uint8_t ViUInt8;
typedef int8_t ViInt8;
typedef char ViChar;
typedef double ViReal64;
typedef uint16_t ViBoolean;
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef ViUInt32 ViAttr;
typedef ViUInt32 ViAccessMode;
typedef ViChar *ViString;
typedef const ViChar *ViConstString;
typedef ViString ViRsrc;
typedef ViConstString ViConstRsrc;
typedef void *ViAddr;
typedef void *ViAttrState;

#define VI_NULL 0
#define VI_TRUE 1
#define VI_FALSE 0
#define VI_SUCCESS ((ViStatus)0)
#define VI_FIND_BUFLEN 256

/* Access modes of viOpen (a mask). */
#define VI_NO_LOCK 0
#define VI_EXCLUSIVE_LOCK 1
#define VI_SHARED_LOCK 2
#define VI_LOAD_CONFIG 4

/* Completion codes (warnings are positive). */
#define VI_WARN_UNKNOWN_STATUS ((ViStatus)0x3FFF0085)

/* Error codes (negative). */
#define VI_ERROR_SYSTEM_ERROR ((ViStatus)0xBFFF0000)
#define VI_ERROR_INV_OBJECT ((ViStatus)0xBFFF000E)
#define VI_ERROR_RSRC_LOCKED ((ViStatus)0xBFFF000F)
#define VI_ERROR_INV_EXPR ((ViStatus)0xBFFF0010)
#define VI_ERROR_RSRC_NFOUND ((ViStatus)0xBFFF0011)
#define VI_ERROR_INV_RSRC_NAME ((ViStatus)0xBFFF0012)
#define VI_ERROR_TMO ((ViStatus)0xBFFF0015)
#define VI_ERROR_NSUP_ATTR ((ViStatus)0xBFFF001D)
#define VI_ERROR_INV_SETUP ((ViStatus)0xBFFF003A)
#define VI_ERROR_ALLOC ((ViStatus)0xBFFF003C)
#define VI_ERROR_INV_MASK ((ViStatus)0xBFFF003D)
#define VI_ERROR_IO ((ViStatus)0xBFFF003E)
#define VI_ERROR_INV_PARAMETER ((ViStatus)0xBFFF0078)
#define VI_ERROR_INV_ACC_MODE ((ViStatus)0xBFFF0071)
#define VI_ERROR_RSRC_BUSY ((ViStatus)0xBFFF0072)
#define VI_ERROR_NSUP_OPER ((ViStatus)0xBFFF0067)
#define VI_ERROR_LIBRARY_NFOUND ((ViStatus)0xBFFF009E)
#define VI_ERROR_MACHINE_NAVAIL ((ViStatus)0xBFFF00C0)

/* Attributes the panel reads. */
#define VI_ATTR_SLOT ((ViAttr)0x3FFF00E8)              /* ViInt16 */
#define VI_ATTR_INTF_TYPE ((ViAttr)0x3FFF0171)         /* ViUInt16 */
#define VI_ATTR_INTF_NUM ((ViAttr)0x3FFF0176)          /* ViUInt16 */
#define VI_ATTR_RSRC_NAME ((ViAttr)0xBFFF0002)         /* text, 256 */
#define VI_ATTR_TCPIP_ADDR ((ViAttr)0xBFFF0195)        /* text, 256 */
#define VI_ATTR_TCPIP_HOSTNAME ((ViAttr)0xBFFF0196)    /* text, 256 */
#define VI_ATTR_TCPIP_DEVICE_NAME ((ViAttr)0xBFFF0199) /* text, 256 */

/* Interface types (VI_ATTR_INTF_TYPE). */
#define VI_INTF_GPIB 1
#define VI_INTF_VXI 2
#define VI_INTF_GPIB_VXI 3
#define VI_INTF_ASRL 4
#define VI_INTF_PXI 5
#define VI_INTF_TCPIP 6
#define VI_INTF_USB 7

ViStatus viOpenDefaultRM(ViSession *sesn);
ViStatus viFindRsrc(ViSession sesn, ViConstString expr, ViFindList *findList, ViUInt32 *retCnt,
                    ViChar desc[VI_FIND_BUFLEN]);
ViStatus viFindNext(ViFindList findList, ViChar desc[VI_FIND_BUFLEN]);
ViStatus viOpen(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout,
                ViSession *vi);
ViStatus viClose(ViObject vi);
ViStatus viGetAttribute(ViObject vi, ViAttr attrName, void *attrValue);
/* Text of a status; desc holds at least 256 characters. */
ViStatus viStatusDesc(ViObject vi, ViStatus status, ViChar desc[256]);

#ifdef __cplusplus
}
#endif

#endif
