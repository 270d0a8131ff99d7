; The Windows installer of the quiz and the teacher's results program: for
; every user of the computer, in the 64-bit Program Files, with Start-menu
; entries, the licences of every shipped part and an uninstaller that the
; system's list of programs knows. Made by make-installer.sh, which passes
;   -DVERSION=<version> -DSTAGE=<the staged files> -DOUTFILE=<installer>
;   -DLISTS=<the folder of files.nsh and uninstall.nsh>
; (the lists of the staged files for the installer and the uninstaller).
; Silent: /S, and /CLASSFOLDER=<folder> names the class folder.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zachet"
!define MENU_FOLDER "$SMPROGRAMS\Зачёт"

Name "Зачёт ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Zachet"
BrandingText "Зачёт ${VERSION}"

Var ClassFolder
Var ClassFolderField

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/licences/README.txt"
!insertmacro MUI_PAGE_DIRECTORY
Page custom ClassFolderPage ClassFolderPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Программа работает только в 64-разрядной Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLASSFOLDER=" $ClassFolder
  ${If} ${Errors}
    StrCpy $ClassFolder ""
  ${EndIf}
FunctionEnd

Function ClassFolderPage
  !insertmacro MUI_HEADER_TEXT "Папка класса" "Куда компьютеры класса сдают итоговые тесты"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 40u "Общая папка, в которую программа сдаёт результаты итоговых тестов и из которой их читает учитель, например \\сервер\zachet\7a. Оставьте поле пустым, если папки класса нет: результаты останутся только на этом компьютере."
  Pop $0
  ${NSD_CreateText} 0 44u 100% 12u "$ClassFolder"
  Pop $ClassFolderField
  nsDialogs::Show
FunctionEnd

Function ClassFolderPageLeave
  ${NSD_GetText} $ClassFolderField $ClassFolder
FunctionEnd

; classroom.conf beside the programs, in UTF-8 as the programs read it
; (FileWrite would write the 8-bit code page): only an administrator can
; change it there.
Function WriteClassSettings
  StrCpy $1 "# Написано установщиком. Папка класса:$\r$\nclass_folder = $ClassFolder$\r$\n"
  System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p 0, i 0, p 0, p 0) i .r2"
  System::Alloc $2
  Pop $3
  System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p r3, i r2, p 0, p 0)"
  IntOp $2 $2 - 1 ; without the closing zero
  FileOpen $0 "$INSTDIR\classroom.conf" w
  System::Call "kernel32::WriteFile(p r0, p r3, i r2, *i .r4, p 0) i .r5"
  FileClose $0
  System::Free $3
  ${If} $5 == 0
    MessageBox MB_ICONEXCLAMATION "Не удалось записать папку класса в $INSTDIR\classroom.conf." /SD IDOK
  ${EndIf}
FunctionEnd

; The machine's settings folder, which the programs read where no
; classroom.conf lies beside them. Under %ProgramData% every user may make a
; folder and owns what they make, so one pupil could name the class folder
; for everyone: the installer makes it, owned by the administrators and
; writable by them and the system only, readable by all users.
Function MakeMachineSettingsFolder
  CreateDirectory "$APPDATA\Zachet"
  nsExec::Exec '"$SYSDIR\icacls.exe" "$APPDATA\Zachet" /setowner *S-1-5-32-544 /T /C /Q'
  Pop $0
  nsExec::Exec '"$SYSDIR\icacls.exe" "$APPDATA\Zachet" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /T /C /Q'
  Pop $1
  ${If} $0 != 0
  ${OrIf} $1 != 0
    MessageBox MB_ICONEXCLAMATION "Не удалось закрыть от пользователей папку $APPDATA\Zachet: файл classroom.conf в ней сможет изменить любой пользователь." /SD IDOK
  ${EndIf}
FunctionEnd

Section
  SetShellVarContext all
  Call MakeMachineSettingsFolder
  SetOutPath "$INSTDIR"
  !include "${LISTS}/files.nsh"
  ; Run again without a folder, the installer keeps the one set before.
  ${If} $ClassFolder != ""
    Call WriteClassSettings
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Зачёт.lnk" "$INSTDIR\Project1.exe"
  CreateShortcut "${MENU_FOLDER}\Зачёт — результаты.lnk" "$INSTDIR\zachet-results.exe"
  CreateShortcut "${MENU_FOLDER}\Зачёт — тесты учителя.lnk" "$INSTDIR\Project1.exe" "--tests"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Зачёт"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Zachet developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Project1.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Only what the installer put there goes: a folder chosen for the install
; may hold other files. The pupils' results stay in their own folders.
Section "Uninstall"
  SetShellVarContext all
  Delete "${MENU_FOLDER}\Зачёт.lnk"
  Delete "${MENU_FOLDER}\Зачёт — результаты.lnk"
  Delete "${MENU_FOLDER}\Зачёт — тесты учителя.lnk"
  RMDir "${MENU_FOLDER}"
  !include "${LISTS}/uninstall.nsh"
  Delete "$INSTDIR\classroom.conf"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Kept when an administrator put a settings file there.
  RMDir "$APPDATA\Zachet"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
