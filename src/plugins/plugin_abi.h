/* The binary interface of file-system (WFX), packer (WCX) and content (WDX)
 * plug-ins, shared by the host and the test plug-ins (plain C).
 *
 * The plug-ins were designed on Windows: their records keep the Windows
 * layout (32-bit DWORD and BOOL, 16-bit UTF-16 WCHAR, 64-bit pointers) and
 * calls use the platform's C calling convention. Every record's size and the
 * offsets the host reads are pinned below, so a compiler or flag change that
 * moved a field fails the build instead of corrupting a plug-in's memory. */
#ifndef BM_PLUGIN_ABI_H
#define BM_PLUGIN_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
/* C++ and C11 spell the compile-time check differently; this name lets both languages compile the
   same checks. */
#define BM_ABI_ASSERT(cond, what) static_assert(cond, what)
#else
#define BM_ABI_ASSERT(cond, what) _Static_assert(cond, what)
#endif

/* Fixed width matters: `unsigned long` has 8 bytes on 64-bit Linux and macOS and would shift the
   fields after it. */
typedef uint32_t DWORD;
/* Four bytes, unlike the usual one-byte C++ `bool`. Test it against 0, not against 1. */
typedef int32_t BOOL;
/* `wchar_t` has 4 bytes on Linux and macOS, so L"" literals and the `wcs` functions do not fit
   this type. A character beyond U+FFFF takes two units. */
typedef uint16_t WCHAR; /* one UTF-16 code unit */
typedef void* HANDLE;
typedef void* HWND;

/* Counts the terminator: a name has at most 259 units. It is also part of the record layout, so
   another value would move the fields behind each name. */
#define BM_MAX_PATH 260
/* All 64 bits set, the failure value of the find-first calls. It is not null, so a null test does
   not catch it. */
#define BM_INVALID_HANDLE ((HANDLE)(intptr_t)-1)

/* The halves of one 64-bit count of 100 ns steps since 1601 UTC: high * 2^32 + low. Two DWORDs
   need only 4-byte alignment, so the record can sit at offset 4 below; one `uint64_t` would force
   padding. */
typedef struct {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

/* WIN32_FIND_DATAW: 592 bytes. */
typedef struct {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  /* The high half comes first here, the reverse of FILETIME and RemoteInfoStruct. High 1 and low 5
     mean 4294967296 + 5 = 4294967301 bytes. */
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  /* Starts at 4 + 3 * 8 + 4 * 4 = 44 and takes 260 * 2 = 520 bytes, so the next name starts at
     564. */
  WCHAR cFileName[BM_MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW;

/* WIN32_FIND_DATAA: 320 bytes (two bytes of tail padding). */
typedef struct {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  /* Also at 44, but one byte a character: the next name starts at 304 and ends at 318, and 4-byte
     alignment rounds the record up to 320. */
  char cFileName[BM_MAX_PATH];
  char cAlternateFileName[14];
} WIN32_FIND_DATAA;

BM_ABI_ASSERT(sizeof(FILETIME) == 8, "FILETIME");
BM_ABI_ASSERT(sizeof(WIN32_FIND_DATAW) == 592, "WIN32_FIND_DATAW size");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20, "WIN32_FIND_DATAW.ftLastWriteTime");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28, "WIN32_FIND_DATAW.nFileSizeHigh");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAW, nFileSizeLow) == 32, "WIN32_FIND_DATAW.nFileSizeLow");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAW, cFileName) == 44, "WIN32_FIND_DATAW.cFileName");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564, "WIN32_FIND_DATAW.cAlternateFileName");
BM_ABI_ASSERT(sizeof(WIN32_FIND_DATAA) == 320, "WIN32_FIND_DATAA size");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAA, cFileName) == 44, "WIN32_FIND_DATAA.cFileName");
BM_ABI_ASSERT(offsetof(WIN32_FIND_DATAA, cAlternateFileName) == 304, "WIN32_FIND_DATAA.cAlternateFileName");

/* ---- file-system plug-ins (WFX) ---------------------------------------- */

#define FS_FILE_OK 0
/* The FS_FILE values are results of the get, put and rename-or-move calls. They are not BOOLs:
   success is 0 here, while FsMkDir and FsDeleteFile report success as nonzero. */
#define FS_FILE_EXISTS 1
#define FS_FILE_NOTFOUND 2
#define FS_FILE_READERROR 3
#define FS_FILE_WRITEERROR 4
#define FS_FILE_USERABORT 5
#define FS_FILE_NOTSUPPORTED 6
#define FS_FILE_EXISTSRESUMEALLOWED 7

#define FS_EXEC_OK 0
#define FS_EXEC_ERROR 1
/* The negative results hand work back to the host: to open the file itself, or to go on to the
   path the plug-in wrote into RemoteName. The parentheses keep the minus sign with its number
   inside larger expressions. */
#define FS_EXEC_YOURSELF (-1)
#define FS_EXEC_SYMLINK (-2)

/* A bit within CopyFlags, to be tested with `&`, since other bits may be set beside it. */
#define FS_COPYFLAGS_OVERWRITE 1

#define FS_STATUS_START 0
#define FS_STATUS_END 1
/* Equal to FS_STATUS_END without conflict: start or end goes in InfoStartEnd, the operation in
   InfoOperation. Swapping the two arguments would still compile. */
#define FS_STATUS_OP_LIST 1
#define FS_STATUS_OP_GET_SINGLE 2
#define FS_STATUS_OP_GET_MULTI 3
#define FS_STATUS_OP_PUT_MULTI 5
#define FS_STATUS_OP_RENMOV_SINGLE 6
#define FS_STATUS_OP_DELETE 8
#define FS_STATUS_OP_MKDIR 10
#define FS_STATUS_OP_EXEC 11

/* Request kinds 8, 9 and 10 are messages (OK; yes/no; OK and Cancel); every
 * other kind asks for a text. */
#define RT_MsgOK 8
#define RT_MsgYesNo 9
#define RT_MsgOKCancel 10

#define MSGTYPE_CONNECT 1
#define MSGTYPE_DISCONNECT 2
#define MSGTYPE_IMPORTANTERROR 6

/* The values from 1 to 6 are the `mode` of the crypt callback. FS_CRYPTOPT_MASTERPASS_SET belongs
   to another argument, the Flags given when that callback is registered. */
#define FS_CRYPT_SAVE_PASSWORD 1
#define FS_CRYPT_LOAD_PASSWORD 2
#define FS_CRYPT_LOAD_PASSWORD_NO_UI 3
#define FS_CRYPT_COPY_PASSWORD 4
#define FS_CRYPT_MOVE_PASSWORD 5
#define FS_CRYPT_DELETE_PASSWORD 6
#define FS_CRYPTOPT_MASTERPASS_SET 1

/* Bits that combine: a hidden, read-only folder has 0x1 + 0x2 + 0x10 = 0x13, so test each with
   `&`. */
#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_HIDDEN 0x2
#define FILE_ATTRIBUTE_DIRECTORY 0x10

/* RemoteInfoStruct: 20 bytes. */
typedef struct {
  /* Low half first, unlike the find records; copying the two sizes across in order would swap
     them. */
  DWORD SizeLow;
  DWORD SizeHigh;
  FILETIME LastWriteTime;
  DWORD Attr;
} RemoteInfoStruct;
BM_ABI_ASSERT(sizeof(RemoteInfoStruct) == 20, "RemoteInfoStruct size");
BM_ABI_ASSERT(offsetof(RemoteInfoStruct, Attr) == 16, "RemoteInfoStruct.Attr");

/* FsDefaultParamStruct: 272 bytes. */
typedef struct {
  int32_t size;
  DWORD PluginInterfaceVersionLow;
  DWORD PluginInterfaceVersionHi;
  /* Follows three 4-byte fields, at 12, and ends the record at 12 + 260 = 272. It is `char` text
     even for plug-ins that use the wide calls. */
  char DefaultIniName[BM_MAX_PATH];
} FsDefaultParamStruct;
BM_ABI_ASSERT(sizeof(FsDefaultParamStruct) == 272, "FsDefaultParamStruct size");
BM_ABI_ASSERT(offsetof(FsDefaultParamStruct, DefaultIniName) == 12, "FsDefaultParamStruct.DefaultIniName");

/* The host implements these callbacks and the plug-in calls them. A nonzero answer from the
   progress callback asks for an abort, the opposite of the packer callback tProcessDataProc. */
typedef int (*tProgressProc)(int PluginNr, char* SourceName, char* TargetName, int PercentDone);
typedef int (*tProgressProcW)(int PluginNr, WCHAR* SourceName, WCHAR* TargetName, int PercentDone);
typedef void (*tLogProc)(int PluginNr, int MsgType, char* LogString);
typedef void (*tLogProcW)(int PluginNr, int MsgType, WCHAR* LogString);
/* ReturnedText is written by the host into the plug-in's buffer, within `maxlen`. */
typedef BOOL (*tRequestProc)(int PluginNr, int RequestType, char* CustomTitle, char* CustomText,
                             char* ReturnedText, int maxlen);
typedef BOOL (*tRequestProcW)(int PluginNr, int RequestType, WCHAR* CustomTitle, WCHAR* CustomText,
                              WCHAR* ReturnedText, int maxlen);
/* Password goes in or comes out depending on `mode`: read when saving, filled within `maxlen` when
   loading. */
typedef int (*tCryptProc)(int PluginNr, int CryptoNumber, int mode, char* ConnectionName, char* Password,
                          int maxlen);
typedef int (*tCryptProcW)(int PluginNr, int CryptoNumber, int mode, WCHAR* ConnectionName, WCHAR* Password,
                           int maxlen);

/* The exports, by the names the host looks up. */
typedef int (*FsInitFn)(int PluginNr, tProgressProc, tLogProc, tRequestProc);
/* The W forms pair with W callbacks and WCHAR text. Calling an export through the other form's
   type would pass text of the wrong width, which the compiler cannot notice after a lookup by
   name. */
typedef int (*FsInitWFn)(int PluginNr, tProgressProcW, tLogProcW, tRequestProcW);
/* The first item is already in FindData when this returns, so it has to be used before FsFindNext
   overwrites it. A valid handle is ended with FsFindClose. */
typedef HANDLE (*FsFindFirstFn)(char* Path, WIN32_FIND_DATAA* FindData);
typedef HANDLE (*FsFindFirstWFn)(WCHAR* Path, WIN32_FIND_DATAW* FindData);
typedef BOOL (*FsFindNextFn)(HANDLE Hdl, WIN32_FIND_DATAA* FindData);
typedef BOOL (*FsFindNextWFn)(HANDLE Hdl, WIN32_FIND_DATAW* FindData);
typedef int (*FsFindCloseFn)(HANDLE Hdl);
typedef BOOL (*FsMkDirFn)(char* Path);
typedef BOOL (*FsMkDirWFn)(WCHAR* Path);
typedef BOOL (*FsDeleteFileFn)(char* RemoteName);
typedef BOOL (*FsDeleteFileWFn)(WCHAR* RemoteName);
typedef BOOL (*FsRemoveDirFn)(char* RemoteName);
typedef BOOL (*FsRemoveDirWFn)(WCHAR* RemoteName);
/* Move chooses between moving and copying within the plug-in's file system, and OverWrite allows
   replacing the target. */
typedef int (*FsRenMovFileFn)(char* OldName, char* NewName, BOOL Move, BOOL OverWrite, RemoteInfoStruct* ri);
typedef int (*FsRenMovFileWFn)(WCHAR* OldName, WCHAR* NewName, BOOL Move, BOOL OverWrite, RemoteInfoStruct* ri);
typedef int (*FsGetFileFn)(char* RemoteName, char* LocalName, int CopyFlags, RemoteInfoStruct* ri);
typedef int (*FsGetFileWFn)(WCHAR* RemoteName, WCHAR* LocalName, int CopyFlags, RemoteInfoStruct* ri);
typedef int (*FsPutFileFn)(char* LocalName, char* RemoteName, int CopyFlags);
typedef int (*FsPutFileWFn)(WCHAR* LocalName, WCHAR* RemoteName, int CopyFlags);
typedef int (*FsExecuteFileFn)(HWND MainWin, char* RemoteName, char* Verb);
typedef int (*FsExecuteFileWFn)(HWND MainWin, WCHAR* RemoteName, WCHAR* Verb);
typedef void (*FsStatusInfoFn)(char* RemoteDir, int InfoStartEnd, int InfoOperation);
typedef void (*FsStatusInfoWFn)(WCHAR* RemoteDir, int InfoStartEnd, int InfoOperation);
typedef BOOL (*FsDisconnectFn)(char* DisconnectRoot);
typedef BOOL (*FsDisconnectWFn)(WCHAR* DisconnectRoot);
typedef void (*FsGetDefRootNameFn)(char* DefRootName, int maxlen);
typedef void (*FsSetDefaultParamsFn)(FsDefaultParamStruct* dps);
/* CryptoNr comes back to the host as the callback's CryptoNumber, so it must be passed on
   unchanged. */
typedef void (*FsSetCryptCallbackFn)(tCryptProc pCryptProc, int CryptoNr, int Flags);
typedef void (*FsSetCryptCallbackWFn)(tCryptProcW pCryptProcW, int CryptoNr, int Flags);

/* ---- packer plug-ins (WCX) --------------------------------------------- */

#define PK_OM_LIST 0
#define PK_OM_EXTRACT 1
/* PK_SKIP and PK_EXTRACT are Operation values for ProcessFile, separate from the open modes above
   although both sets contain 0. */
#define PK_SKIP 0
#define PK_EXTRACT 2
#define PK_VOL_ASK 0
#define PK_VOL_NOTIFY 1
/* The normal end of the header loop, not a failure; the codes after it are errors. */
#define E_END_ARCHIVE 10
#define E_NO_MEMORY 11
#define E_BAD_DATA 12
#define E_BAD_ARCHIVE 13
#define E_UNKNOWN_FORMAT 14
#define E_EOPEN 15
#define E_ECREATE 16

/* tOpenArchiveData: 40 bytes; ArcName is a char* or a WCHAR* by the form. */
typedef struct {
  /* Untyped because both open calls share the record: OpenArchive reads `char` text, OpenArchiveW
     WCHAR text. The compiler cannot catch a mismatch. */
  void* ArcName;
  int32_t OpenMode;
  /* Written by the plug-in: when the open call returns null, the reason is here as an E_ code. */
  int32_t OpenResult;
  char* CmtBuf;
  int32_t CmtBufSize;
  int32_t CmtSize;
  int32_t CmtState;
} tOpenArchiveData;
BM_ABI_ASSERT(sizeof(tOpenArchiveData) == 40, "tOpenArchiveData size");
BM_ABI_ASSERT(offsetof(tOpenArchiveData, OpenMode) == 8, "tOpenArchiveData.OpenMode");
BM_ABI_ASSERT(offsetof(tOpenArchiveData, OpenResult) == 12, "tOpenArchiveData.OpenResult");
BM_ABI_ASSERT(offsetof(tOpenArchiveData, CmtBuf) == 16, "tOpenArchiveData.CmtBuf");
BM_ABI_ASSERT(offsetof(tOpenArchiveData, CmtState) == 32, "tOpenArchiveData.CmtState");

/* tHeaderData: 584 bytes. */
typedef struct {
  char ArcName[BM_MAX_PATH];
  char FileName[BM_MAX_PATH];
  int32_t Flags;
  /* With 32 bits the sizes end at 4294967295; larger ones need the high halves of tHeaderDataExW. */
  uint32_t PackSize;
  uint32_t UnpSize;
  int32_t HostOS;
  int32_t FileCRC;
  uint32_t FileTime;
  int32_t UnpVer;
  int32_t Method;
  uint32_t FileAttr;
  /* FileAttr ends at 556, and the pointer's 8-byte alignment moves this field to 560. Three 4-byte
     fields then end at 580, rounded up to 584. */
  char* CmtBuf;
  int32_t CmtBufSize;
  int32_t CmtSize;
  int32_t CmtState;
} tHeaderData;
BM_ABI_ASSERT(sizeof(tHeaderData) == 584, "tHeaderData size");
BM_ABI_ASSERT(offsetof(tHeaderData, FileName) == 260, "tHeaderData.FileName");
BM_ABI_ASSERT(offsetof(tHeaderData, PackSize) == 524, "tHeaderData.PackSize");
BM_ABI_ASSERT(offsetof(tHeaderData, UnpSize) == 528, "tHeaderData.UnpSize");
BM_ABI_ASSERT(offsetof(tHeaderData, FileTime) == 540, "tHeaderData.FileTime");
BM_ABI_ASSERT(offsetof(tHeaderData, FileAttr) == 552, "tHeaderData.FileAttr");

/* tHeaderDataExW: 5,192 bytes. */
typedef struct {
  WCHAR ArcName[1024];
  WCHAR FileName[1024];
  int32_t Flags;
  uint32_t PackSize;
  /* Each high half directly follows its low half, so UnpSize and the later fields lie further on
     than a widened tHeaderData would put them. The size is PackSizeHigh * 2^32 + PackSize. */
  uint32_t PackSizeHigh;
  uint32_t UnpSize;
  uint32_t UnpSizeHigh;
  int32_t HostOS;
  int32_t FileCRC;
  uint32_t FileTime;
  int32_t UnpVer;
  int32_t Method;
  uint32_t FileAttr;
  char* CmtBuf;
  int32_t CmtBufSize;
  int32_t CmtSize;
  int32_t CmtState;
  /* Runs from 4164 to 5188, and alignment brings the record to 5192. It must stay, since the
     plug-in is compiled for the full size. */
  char Reserved[1024];
} tHeaderDataExW;
BM_ABI_ASSERT(sizeof(tHeaderDataExW) == 5192, "tHeaderDataExW size");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, FileName) == 2048, "tHeaderDataExW.FileName");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, PackSize) == 4100, "tHeaderDataExW.PackSize");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, PackSizeHigh) == 4104, "tHeaderDataExW.PackSizeHigh");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, UnpSize) == 4108, "tHeaderDataExW.UnpSize");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, UnpSizeHigh) == 4112, "tHeaderDataExW.UnpSizeHigh");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, FileTime) == 4124, "tHeaderDataExW.FileTime");
BM_ABI_ASSERT(offsetof(tHeaderDataExW, FileAttr) == 4136, "tHeaderDataExW.FileAttr");

typedef int (*tChangeVolProc)(char* ArcName, int Mode);
typedef int (*tChangeVolProcW)(WCHAR* ArcName, int Mode);
/* Answering 0 stops the operation and nonzero continues it, the reverse of tProgressProc; one
   shared handler for both would need to invert its answer. */
typedef int (*tProcessDataProc)(char* FileName, int Size);
typedef int (*tProcessDataProcW)(WCHAR* FileName, int Size);

/* Failure is a null handle here, not BM_INVALID_HANDLE as with the find calls. */
typedef HANDLE (*OpenArchiveFn)(tOpenArchiveData* ArchiveData);
typedef HANDLE (*OpenArchiveWFn)(tOpenArchiveData* ArchiveData);
/* Reading a header and processing its file alternate: each header read is followed by one
   ProcessFile call, with PK_SKIP for unwanted files, before the next is read. */
typedef int (*ReadHeaderFn)(HANDLE hArcData, tHeaderData* HeaderData);
typedef int (*ReadHeaderExWFn)(HANDLE hArcData, tHeaderDataExW* HeaderData);
typedef int (*ProcessFileFn)(HANDLE hArcData, int Operation, char* DestPath, char* DestName);
typedef int (*ProcessFileWFn)(HANDLE hArcData, int Operation, WCHAR* DestPath, WCHAR* DestName);
typedef int (*CloseArchiveFn)(HANDLE hArcData);
typedef void (*SetChangeVolProcFn)(HANDLE hArcData, tChangeVolProc pChangeVolProc);
typedef void (*SetChangeVolProcWFn)(HANDLE hArcData, tChangeVolProcW pChangeVolProc);
typedef void (*SetProcessDataProcFn)(HANDLE hArcData, tProcessDataProc pProcessDataProc);
typedef void (*SetProcessDataProcWFn)(HANDLE hArcData, tProcessDataProcW pProcessDataProc);

/* ---- content plug-ins (WDX) -------------------------------------------- */

#define ft_nomorefields 0
/* These type numbers say how to read the untyped FieldValue buffer, so the result of
   ContentGetValue must be checked before the buffer is used. */
#define ft_numeric_32 1
#define ft_numeric_64 2
#define ft_numeric_floating 3
#define ft_date 4
#define ft_time 5
#define ft_boolean 6
#define ft_multiplechoice 7
#define ft_string 8
#define ft_fulltext 9
#define ft_datetime 10
/* UTF-16 text, where ft_string is `char` text: the same number of bytes holds half as many units. */
#define ft_stringw 11

#define BM_WDX_VALUE_SIZE 1024

/* The layout of an ft_date value, as ttimeformat is of ft_time. The plug-in writes it straight
   into the value buffer, so field order and width are fixed. */
typedef struct {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDay;
} tdateformat;
typedef struct {
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
} ttimeformat;
BM_ABI_ASSERT(sizeof(tdateformat) == 6, "tdateformat size");
BM_ABI_ASSERT(sizeof(ttimeformat) == 6, "ttimeformat size");

/* Called with FieldIndex 0, 1, 2 and so on until it returns ft_nomorefields; those indexes are the
   ones to pass to ContentGetValue. */
typedef int (*ContentGetSupportedFieldFn)(int FieldIndex, char* FieldName, char* Units, int maxlen);
typedef int (*ContentGetValueFn)(char* FileName, int FieldIndex, int UnitIndex, void* FieldValue, int maxlen,
                                 int flags);
/* Only the file name is wide here; the value's form still follows the returned type. */
typedef int (*ContentGetValueWFn)(WCHAR* FileName, int FieldIndex, int UnitIndex, void* FieldValue, int maxlen,
                                  int flags);

/* The record offsets depend on this: the leading pointer of tOpenArchiveData puts OpenMode at 8,
   and 4-byte pointers would put it at 4. */
BM_ABI_ASSERT(sizeof(void*) == 8, "plug-ins are 64-bit libraries");
/* The calls use `int` where the records use `int32_t`; this keeps the two the same width. */
BM_ABI_ASSERT(sizeof(int) == 4, "int is 32 bits");

#ifdef __cplusplus
}
#endif

#endif /* BM_PLUGIN_ABI_H */
