; The Windows installer of the TARVELIN Handling Editor, made by scripts/windows:
;   makensis -DVERSION=1.1 -DFILES=DIR -DLICENSE=FILE -DOUTFILE=setup.exe installer.nsi
; DIR holds the lists scripts/windows writes from the packaged folder: editor-files.nsh,
; tool-files.nsh (installed on request) and uninstall-files.nsh (exactly what was installed,
; so that the uninstaller never removes anything else from the folder the user chose).
; A 64-bit installer for a 64-bit program (it runs where the program runs).
Target amd64-unicode
!include "MUI2.nsh"
!include "Sections.nsh"
!include "FileFunc.nsh"

!define NAME "TARVELIN Handling Editor"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TARVELIN Handling Editor"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Editor" SecEditor
  SectionIn RO
  !include "${FILES}\editor-files.nsh"
  CreateDirectory "$SMPROGRAMS\${NAME}"
  CreateShortcut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\tarvelin-handling-editor.exe" "" "$INSTDIR\tarvelin-handling-editor.exe" 0
  CreateShortcut "$SMPROGRAMS\${NAME}\Uninstall.lnk" "$INSTDIR\uninstall.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "TARVELIN"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\tarvelin-handling-editor.exe"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen (the components page, or /TOOL on a silent install's command line).
Section /o "Command-line tool (handling-tool)" SecTool
  !include "${FILES}\tool-files.nsh"
SectionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/TOOL" $1
  IfErrors +2
  SectionSetFlags ${SecTool} ${SF_SELECTED}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

LangString DESC_Editor ${LANG_ENGLISH} "The editor, its data files and vehicle pictures, and a Start-menu entry."
LangString DESC_Tool ${LANG_ENGLISH} "handling-tool.exe: checks, compares, edits and exports handling files from a command prompt."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecEditor} $(DESC_Editor)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTool} $(DESC_Tool)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  !include "${FILES}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
  Delete "$SMPROGRAMS\${NAME}\Uninstall.lnk"
  RMDir "$SMPROGRAMS\${NAME}"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
