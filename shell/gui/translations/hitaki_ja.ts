<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>hitaki::MainWindow</name>
    <message>
        <location filename="../main_window.cpp" line="27"/>
        <source>Hitaki: help</source>
        <translation>鶲: ヘルプ</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="28"/>
        <source>Hitaki turns the program image of a PIC10/12/16 microcontroller back into assembler source.

1. Choose the folder in the lists on the left and the .HEX (or .OBJ) file on the right.
2. Type or choose the device (PIC16F877A); choose INHX8M or INHX16, or tick PICEE for a dump of hex words.
3. Press Disassemble (Enter, Ctrl+D) or double-click the file. Disassembler.asm and Disassembler.opa are written beside it and shown in the viewer.

Options (Alt+O): exact words (DW where the assemblers would not write the same bits back), the listing in UTF-8, LF line ends, the import of a device&apos;s registers from its include file (Ctrl+I).
Code Protect, Power Reset Enable, WDT and the oscillator make the __CONFIG line when the image has no configuration word, or when you answer Yes to the question about it.

More: man hitaki, man hitaki-cli.</source>
        <translation>鶲はPIC10/12/16マイコンのプログラム･イメージをアセンブラのソースに戻します。

1. 左のリストでフォルダを、右のリストで.HEX（または.OBJ）ファイルを選びます。
2. デバイス（PIC16F877A）を入力するか選びます。INHX8MかINHX16を選ぶか、16進ワードのダンプならPICEEにチェックを入れます。
3. Disassemble（Enter、Ctrl+D）を押すか、ファイルをダブルクリックします。Disassembler.asmとDisassembler.opaがその隣に書かれ、ビューアに表示されます。

Options（Alt+O）：正確なワード（アセンブラが同じビットに戻さないワードはDWで書く）、UTF-8のリスト、LFの改行、インクルード･ファイルからのデバイスのレジスタのインポート（Ctrl+I）。
Code Protect、Power Reset Enable、WDTと発振器は、イメージにｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞがないとき、またはその質問に「はい」と答えたときに__CONFIG行を作ります。

詳しくは：man hitaki、man hitaki-cli</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="95"/>
        <source>Hitaki Version %1</source>
        <translation>鶲 Vertion%1</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="211"/>
        <source>&amp;Options</source>
        <translation>オプション(&amp;O)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="214"/>
        <source>&amp;Disassemble</source>
        <translation>逆アセンブル(&amp;D)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="217"/>
        <source>Disassemble the file chosen in the file list (Enter, Ctrl+D)</source>
        <translation>ファイル･リストで選んだファイルを逆アセンブルします（Enter、Ctrl+D）</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="231"/>
        <source>The device of the run (PIC16F877A). Ctrl+I: add the registers of a device from its include file (p16f877a.inc)</source>
        <translation>逆アセンブルするデバイス（PIC16F877A）。Ctrl+I：デバイスのレジスタをインクルード･ファイル（p16f877a.inc）から追加します</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="234"/>
        <source>The mounted volumes</source>
        <translation>マウントされているボリューム</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="235"/>
        <source>Code protection on in the __CONFIG line made from these options</source>
        <translation>これらのオプションから作る__CONFIG行でコード･プロテクトをオンにします</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="236"/>
        <source>The power-up timer on in the __CONFIG line made from these options</source>
        <translation>これらのオプションから作る__CONFIG行でパワーアップ･タイマーをオンにします</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="237"/>
        <source>The watchdog timer on in the __CONFIG line made from these options</source>
        <translation>これらのオプションから作る__CONFIG行でウォッチドッグ･タイマーをオンにします</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="238"/>
        <source>The input is a plain dump of 4-digit hex words, not a HEX file</source>
        <translation>入力はHEXファイルではなく、4桁の16進ワードのダンプです</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="239"/>
        <source>LP, and clear the subtitle, the include file name and the three ticks</source>
        <translation>LPにして、サブタイトル、インクルード･ファイル名と三つのチェックを消します</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="240"/>
        <source>The listing&apos;s SUBTITLE (empty: the default)</source>
        <translation>リストのSUBTITLE（空欄：既定）</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="241"/>
        <source>The listing&apos;s INCLUDE file (empty: the device&apos;s own, P16F877A.inc)</source>
        <translation>リストのINCLUDEファイル（空欄：デバイスのもの、P16F877A.inc）</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="242"/>
        <source>Intel HEX with 8-bit bytes (INHX8M); reads gpasm&apos;s INHX32 too</source>
        <translation>8ビットのバイトのIntel HEX（INHX8M）。gpasmのINHX32も読みます</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="243"/>
        <source>Intel HEX with 16-bit words</source>
        <translation>16ビットのワードのIntel HEX</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="245"/>
        <source>The oscillator in the __CONFIG line made from these options</source>
        <translation>これらのオプションから作る__CONFIG行の発振器</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="290"/>
        <source>&amp;Exact words</source>
        <translation>正確なワード(&amp;E)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="291"/>
        <source>A word that the assemblers would not write back as the same bits is written as DW, its text as a comment</source>
        <translation>アセンブラが同じビットに戻さないワードをDWで書き、その命令をコメントにします</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="293"/>
        <source>Listing in &amp;UTF-8</source>
        <translation>UTF-8のリスト(&amp;U)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="294"/>
        <source>The listing files in UTF-8 rather than code page 932</source>
        <translation>リストのファイルをコードページ932ではなくUTF-8で書きます</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="295"/>
        <source>&amp;LF line ends</source>
        <translation>LFの改行(&amp;L)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="296"/>
        <source>Lines end in LF rather than CR LF</source>
        <translation>行末をCR LFではなくLFにします</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="300"/>
        <source>&amp;Import registers from an include file...	Ctrl+I</source>
        <translation>インクルード･ファイルからレジスタをインポート(&amp;I)...	Ctrl+I</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="303"/>
        <source>&amp;Help	F1</source>
        <translation>ヘルプ(&amp;H)	F1</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="307"/>
        <source>Exact words, UTF-8, LF line ends, the import of registers and the help</source>
        <translation>正確なワード、UTF-8、LFの改行、レジスタのインポートとヘルプ</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="319"/>
        <source>Choose a .HEX or .OBJ file in the file list first</source>
        <translation>先にファイル･リストで.HEXか.OBJファイルを選んでください</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="393"/>
        <source>Import registers from an include file</source>
        <translation>インクルード･ファイルからレジスタをインポート</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="394"/>
        <source>Include files (*.inc *.INC);;All files (*)</source>
        <translation>インクルード･ファイル (*.inc *.INC);;すべてのファイル (*)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="406"/>
        <source>Drive error</source>
        <translation>ドライブ･エラー</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="406"/>
        <source>The drive could not be read</source>
        <translation>ドライブを読み込めませんでした</translation>
    </message>
</context>
<context>
    <name>hitaki::QtPlatform</name>
    <message>
        <location filename="../qt_platform.cpp" line="89"/>
        <source>Yes: the window&apos;s options (oscillator, Code Protect, Power Reset Enable, WDT) make the __CONFIG line.
No (Enter): the configuration word of the HEX file is kept as it is.</source>
        <translation>はい：ウィンドウのオプション（発振器、Code Protect、Power Reset Enable、WDT）で__CONFIG行を作ります。
いいえ（Enter）：HEXファイルのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞをそのまま残します。</translation>
    </message>
    <message>
        <location filename="../qt_platform.cpp" line="159"/>
        <source>Editor not started</source>
        <translation>エディタ起動失敗</translation>
    </message>
    <message>
        <location filename="../qt_platform.cpp" line="160"/>
        <source>No editor could be started. The listing is in this file</source>
        <translation>エディタを起動できませんでした。逆アセンブル結果は次のファイルにあります</translation>
    </message>
</context>
<context>
    <name>hitaki::SplashWindow</name>
    <message>
        <location filename="../splash.cpp" line="40"/>
        <source>Disassembler for PIC microcontrollers</source>
        <translation>PICマイコン用逆アセンブルソフト</translation>
    </message>
    <message>
        <location filename="../splash.cpp" line="41"/>
        <source>Hitaki Version %1</source>
        <translation>鶲 Vertion%1</translation>
    </message>
</context>
</TS>
